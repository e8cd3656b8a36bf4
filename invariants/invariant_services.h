// What the crossings, the codes and the polynomials ask of the layers above: the view's projection,
// the crossing labels over the view, a yes/no question, and the scripts. The owners install them
// at start-up; an empty slot gives the headless answer written beside it.
#pragma once

struct InvariantServices {
    // World to window coordinates through the camera (x, y in pixels, z the window depth).
    // Empty: window = (x, y, -z), the plain z projection.
    void (*world_to_window)(const double world[3], double window[3]) = nullptr;

    // The crossing labels of the code routine. Empty: labels are off and none is made.
    bool (*crossing_labels_on)() = nullptr;
    // Opens a batch of labels (linking_numbers: the labels of Lk = Tw + Wr carry no number).
    void (*begin_crossing_labels)(bool linking_numbers) = nullptr;
    // (x, y): the crossing's window point; world: its point in space (null without a window),
    // where the label stays as the camera moves.
    void (*crossing_label)(int sign, int number, double x, double y, double angle, const double* world) = nullptr;
    // The halves of the three sign sums as one label.
    void (*linking_number_label)(int lk2, int tw2, int wr2) = nullptr;
    void (*end_crossing_labels)() = nullptr;

    // Asks the user; non-zero for the first answer. Empty: "!ALERT: message" and the second answer.
    int (*ask)(const char* message, const char* first, const char* second) = nullptr;

    // Whether scripts can run, and running one (file or chunk) in the named interpreter state;
    // false after its own message when it cannot. Empty: no scripts, so the outside program computes.
    bool (*scripts_available)() = nullptr;
    bool (*run_script)(const char* file, const char* machine) = nullptr;

    // The collision test of the bead moves and the least distance of non-adjacent segments, for
    // the measures. Empty: every position counts as safe; the distance is missing (reported).
    int (*position_is_safe)() = nullptr;
    double (*minimum_segment_distance)() = nullptr;
    // Hands a command's words to the named interpreter state's scripts (its table `arg`).
    void (*set_script_words)(const char* machine, const char* const* words, int count) = nullptr;
};
extern InvariantServices invariant_services;

void project_to_window(const double world[3], double window[3]);
bool crossing_labels_wanted();
void begin_crossing_labels(bool linking_numbers);
void make_crossing_label(int sign, int number, double x, double y, double angle, const double* world);
void make_linking_number_label(int lk2, int tw2, int wr2);
void end_crossing_labels();
int ask_user(const char* message, const char* first, const char* second);
bool invariant_scripts_available();
bool run_invariant_script(const char* file, const char* machine);
void set_invariant_script_words(const char* machine, const char* const* words, int count);
