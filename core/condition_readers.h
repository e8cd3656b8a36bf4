// What the script conditions (if, until, require) and the argument forms (\cnb, \rb ...) read of
// the layers above: the knot's counts and measures, whether it is moving, the view's and timers'
// flags. The layers install their readers at start-up; an empty one reads as the build without
// that service would: 0 or off, a safe position, no pending timed command, and a measure a build
// may lack is reported as missing.
#pragma once

struct Vec3;

struct ConditionReaders {
    // The knot.
    int (*bead_count)();
    int (*component_count)();
    void (*bounding_box)(Vec3* max_out, Vec3* min_out);   // empty: both stay as given
    double (*radius_about_origin)();
    double (*diameter)();
    bool (*same_component_boxes)();
    // Measures.
    double (*thickness)();
    double (*minimum_segment_distance)();
    double (*energy)();
    // Measures some builds lack; the conditions that need an empty one report it as missing.
    double (*athickness)();
    int (*crossing_count)();
    double (*midpoint_gauss_acn)();
    int (*determinant_at_minus_one)();
    int (*sequence_end_reached)();
    // The moves, the separation and the lattice.
    int (*position_is_safe)();        // empty: 1, the position counts as safe
    int (*components_separated)();
    int (*knot_is_tight)();
    int (*knot_moving)();             // a motion loop runs (the "relaxing" condition)
    // The view, the idle function and the timers.
    int (*two_colour_view)();         // the coloured-glasses view
    int (*split_window)();
    bool (*two_eye_view)();           // any view with an image per eye
    bool (*accum_buffer_usable)();
    void (*view_window_size)(int* width, int* height);   // empty: 0 by 0
    bool (*idling)();
    int (*max_pending_event_delay)(double* longest);  // empty: 0, nothing pending (longest 0)
};

// Replaces the whole table (once at start-up; tests put back what they change).
void install_condition_readers(const ConditionReaders& readers);
const ConditionReaders& condition_readers();

// The readers with their stand-ins, for the callers in core.
int read_bead_count();
int read_component_count();
int read_position_is_safe();
bool read_two_eye_view();
bool read_accum_buffer_usable();
int read_max_pending_event_delay(double* longest);
