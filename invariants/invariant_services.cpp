// The invariants' table of services from above and the headless answers of its empty slots.
#include "invariants/invariant_services.h"

#include "core/output.h"

// Routes each request from the invariants to a function pointer in one global table, and falls
// back to a fixed answer when that pointer is null. The slots are read afresh on every call, so a
// service installed later takes effect at the next request. Labels are made in a batch: begin,
// then the crossing or linking number labels, then end.
InvariantServices invariant_services;

void project_to_window(const double world[3], double window[3]) {
    if (invariant_services.world_to_window) {
        invariant_services.world_to_window(world, window);
        return;
    }
    // Without a camera x and y stay in world units and only the depth changes sign: (1, 2, 3)
    // gives (1, 2, -3).
    window[0] = world[0];
    window[1] = world[1];
    window[2] = -world[2];
}

bool crossing_labels_wanted() { return invariant_services.crossing_labels_on && invariant_services.crossing_labels_on(); }

void begin_crossing_labels(bool linking_numbers) {
    if (invariant_services.begin_crossing_labels) invariant_services.begin_crossing_labels(linking_numbers);
}

void make_crossing_label(int sign, int number, double x, double y, double angle, const double* world) {
    if (invariant_services.crossing_label) invariant_services.crossing_label(sign, number, x, y, angle, world);
}

void make_linking_number_label(int lk2, int tw2, int wr2) {
    if (invariant_services.linking_number_label) invariant_services.linking_number_label(lk2, tw2, wr2);
}

void end_crossing_labels() {
    if (invariant_services.end_crossing_labels) invariant_services.end_crossing_labels();
}

int ask_user(const char* message, const char* first, const char* second) {
    if (invariant_services.ask) return invariant_services.ask(message, first, second);
    report_formatted_string("!ALERT: %s", message ? message : "");
    return 0;
}

bool invariant_scripts_available() { return invariant_services.scripts_available && invariant_services.scripts_available(); }

void set_invariant_script_words(const char* machine, const char* const* words, int count) {
    if (invariant_services.set_script_words) invariant_services.set_script_words(machine, words, count);
}

// False covers both an empty slot and a script that could not run; the empty slot prints nothing.
bool run_invariant_script(const char* file, const char* machine) {
    return invariant_services.run_script && invariant_services.run_script(file, machine);
}
