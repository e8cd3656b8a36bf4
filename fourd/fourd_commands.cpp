// The command words of the 4-D views and their registration; each handler hands its words to the
// module that owns the work. Also installs the module's reset step and knot-changed notice.
#include "core/command.h"
#include "core/output.h"
#include "core/reset.h"
#include "fourd/fourd.h"
#include "fourd/scene_4d.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/knot_arrays.h"

namespace {

// Shared body of spin and suspend, which differ only in the flag passed first. Up to four
// arguments are gathered twice, as text and as number, so spin_command can read each one either
// way; argc goes along unclipped, so it may exceed the four entries filled here.
int angle_command(int suspend, char argv[][kWordSize], double* doubles, int argc) {
    const char* words[4];
    double values[4];
    for (int k = 0; k < 4; k++) {
        words[k] = argument_word(argv, k + 1, argc);
        // Numbers count from the first argument but words from the command itself, so doubles[k]
        // pairs with argv[k + 1]. With two arguments, values[2] and values[3] become 0.0.
        values[k] = k < argc ? doubles[k] : 0.0;
    }
    spin_command(suspend, words, values, argc);
    return 1;
}

int spin_handler(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    return angle_command(0, argv, doubles, argc);
}
int suspend_handler(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    return angle_command(1, argv, doubles, argc);
}

// Absent integers become 0, and argc tells set_rotation_plane whether a plane was really given:
// only a count of 3 stores one.
int saxes_handler(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    set_rotation_plane(argc >= 1 ? ints[0] : 0, argc >= 2 ? ints[1] : 0, argc >= 3 ? ints[2] : 0, argc);
    return 1;
}

int to3d_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Without an argument the last 0 keeps the current mode, and argv[1] is not read.
    if (argc < 1) set_4d_projection_mode(0, "", 0);
    else set_4d_projection_mode(ints[0], argv[1], 1);
    return 1;
}

// The first two arguments are taken as integers and the third as a double, hence doubles[2]; the
// count precedes that third value in the call.
int splane_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    set_spin_plane(argc >= 1 ? ints[0] : 0, argc >= 2 ? ints[1] : 0, argc, argc >= 3 ? doubles[2] : 0.0);
    return 1;
}

int tscheck_handler(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    start_twist_check(argc, argc >= 1 ? doubles[0] : 0.0);
    return 1;
}

int ssave_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    save_spun_surface(argument_word(argv, 1, argc), argc);
    return 1;
}

int sload_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    load_spun_surface(argument_word(argv, 1, argc), argc);
    return 1;
}

// argc leaves out the command word but includes the option word, so "axes" with its four labels
// arrives as the required count of 5.
int options_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    set_4d_axes_option(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc),
                       argument_word(argv, 4, argc), argument_word(argv, 5, argc), argc);
    return 1;
}

int smovie_handler(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

}  // namespace

// Restores the defaults through the functions the commands use, so the counts must match a full
// command: 5 for the axis labels, 3 for a plane to be stored.
void reset_4d_views() {
    set_4d_drawing_mode("s", "", 1);
    set_4d_axes_option("axes", "x", "y", "z", "w", 5);
    set_rotation_plane(0, 0, 3, 3);
    set_rotation_plane(1, 1, 2, 3);
    set_rotation_plane(2, 2, 3, 3);
    spin_movie_on = 0;
}

void register_4d_commands() {
    register_command("spin", spin_handler);
    register_command("suspend", suspend_handler);
    register_command("saxes,4dplane", saxes_handler);
    register_command("4dto3d", to3d_handler);
    register_command("splane", splane_handler);
    register_command("tscheck", tscheck_handler);
    register_command("4doptions,4dop", options_handler);
    register_command("ssave", ssave_handler);
    register_command("sload", sload_handler);
    register_command("smovie", smovie_handler);
    register_4d_scene_commands();
    // Clears the spin plane's positioned state on the knot-changed notice.
    knot_events.changed_first.join(clear_spin_plane_positioned);
    join_reset_place(RESET_STEP_16, reset_4d_views);
}
