// The tholder command: its sub-command table in matching order, the four-bead form that every
// holder creation ends in, the holder cube and the holder cut from a two-strand link.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/vec.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "tangles/holder_frames.h"
#include "tangles/holder_selection.h"
#include "tangles/tangle_templates.h"

// A bead given as text: f<k> the first bead of component k, l<k> its last bead.
static bool resolve_end_reference(const char* word, int* out) {
    // A lone letter has no component number to parse, so anything under two characters is refused
    // here.
    if (std::strlen(word) < 2) {
        report_formatted_string("!invalid argument `%s', should be something like `f0', `l2' and so on", word);
        return false;
    }
    if (word[0] != 'f' && word[0] != 'l') {
        report_formatted_string("!first character of `%s' must be a `f' or an `l'", word);
        return false;
    }
    char* end = nullptr;
    long k = std::strtol(word + 1, &end, 10);
    // No digits ("fx"), trailing text ("f2x"), a negative number and a component past the end are
    // all refused before k indexes the table. For "l2" the result is the last bead of component 2.
    if (end == word + 1 || *end || k < 0 || k >= knot.component_count) {
        report_formatted_int("!invalid component number of %d", static_cast<int>(k));
        return false;
    }
    const ComponentRecord& r = knot.component_table[k];
    *out = word[0] == 'f' ? r.first_bead : r.last_bead;
    return true;
}

// Adds one holder from four beads and an optional handedness word. argc leaves out the command
// word, so argument j+1 is argv[j + 1] as text and ints[j] as a number. The holder is built in a
// local and appended as the last step, so a refused line leaves the holder list unchanged.
static void four_bead_form(char argv[][kWordSize], int* ints, unsigned char* types, int argc) {
    if (tangle_holder_count >= tangle_holder_capacity) {
        report_formatted_int("!too many (%d) tangle holders", tangle_holder_count);
        return;
    }
    if (argc < 4) {
        report_formatted_int("!wrong number of arguments (only %d given, need at least 4)\n", argc);
        return;
    }
    TangleHolder h{};
    for (int j = 0; j < 4; j++) {
        // Each bead may be text or a number on its own, so "f0 12 l1 7" mixes end references with
        // bead numbers.
        if (types[j] & ARG_TEXT) {
            if (!resolve_end_reference(argv[j + 1], &h.beads[j])) return;
        } else {
            h.beads[j] = ints[j];
        }
    }
    h.reverse = 0;
    h.mass = 1.0;
    // strchr also finds the terminating null of its string, so the second test is what keeps an
    // empty word from counting as left-handed. "1", "L" or "l" as first character sets reverse;
    // other words, "R" included, leave it 0.
    if (argc > 4 && std::strchr("1Ll", argv[5][0]) && argv[5][0]) h.reverse = 1;
    // Compares the six pairs after text references are resolved, so "f0" given beside the number
    // of that same bead is caught too.
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
            if (h.beads[a] == h.beads[b]) {
                report_format("!all four beads must be distinct (%d, %d, %d, %d)", h.beads[0], h.beads[1], h.beads[2],
                              h.beads[3]);
                return;
            }
    if (!compute_tangle_holder(h)) return;
    tangle_holders[tangle_holder_count++] = h;
    params.dirty = 1;
}

// The end bead of a signed component number of the cube: c >= 0 its first bead, c < 0 its last;
// the component is |c| mod 12.
static int cube_end_bead(int c, int n) {
    // 12 stands for component 0, because a zero could not carry the minus sign that asks for the
    // last bead. With n = 2, 12 gives bead 0, -12 gives bead 1 and -3 gives 3 * 2 + 1 = 7.
    int t = std::abs(c) % 12;
    return c >= 0 ? t * n : t * n + n - 1;
}

static Vec3 cube_axis(char sign, char axis) {
    double s = sign == '+' ? 1.0 : -1.0;
    Vec3 a{0, 0, 0};
    if (axis == 'x') a.x = s;
    else if (axis == 'y') a.y = s;
    else a.z = s;
    return a;
}

// Holder at centre S (a x b), its ends at centre + R a, + R b, - R a, - R b.
static void place_cube_holder(TangleHolder& h, const char* axes, const int signed_components[4], int n, double S,
                              double R) {
    // axes holds two signed axes, as in "+x-z": a = +x, b = -z and a x b = +y. With S = 2 and R =
    // 1 the centre is (0, 2, 0) and the four ends lie at (1, 2, 0), (0, 2, -1), (-1, 2, 0) and (0,
    // 2, 1).
    Vec3 a = cube_axis(axes[0], axes[1]), b = cube_axis(axes[2], axes[3]), centre, na, nb;
    cross_product(&centre, &a, &b);
    mult_vector(&centre, &centre, S);
    // Clears whatever an earlier holder left in this slot; the centre and frame vectors stay zero
    // until compute_tangle_holder is called on it.
    h = TangleHolder{};
    for (int j = 0; j < 4; j++) h.beads[j] = cube_end_bead(signed_components[j], n);
    h.radius = R;
    h.reverse = 0;
    h.mass = 1.0;
    mult_vector(&na, &a, R);
    mult_vector(&nb, &b, R);
    add_vector(&knot.bead_positions[h.beads[0]], &centre, &na);
    add_vector(&knot.bead_positions[h.beads[1]], &centre, &nb);
    subtract_vectors(&knot.bead_positions[h.beads[2]], &centre, &na);
    subtract_vectors(&knot.bead_positions[h.beads[3]], &centre, &nb);
}

// Twelve open arcs, each from one face holder to another, with six holders on the faces of the
// cube at distance S from the origin.
static void make_holder_cube(int n, int given, double S, double R) {
    // given counts the values typed after "cube", and what was not typed is filled in here. "cube
    // 5" therefore means five beads per arc with S = 2 and R = 1.
    if (given == 0) {
        n = 2;
        S = 2.0;
        R = 1.0;
    } else {
        // Each arc needs separate first and last beads, and the interpolation below divides by n -
        // 1.
        if (n < 2) {
            report_message("!number of beads per component must be at least 2");
            return;
        }
        if (given == 1) S = 2.0;
        if (given <= 2) R = 1.0;
    }
    if (!std::isfinite(S) || S == 0 || !std::isfinite(R) || R == 0) {
        report_message("!cube size and holder radius must be finite and non-zero");
        return;
    }
    // The sizes are checked before anything is overwritten, so a refused cube leaves the current
    // knot and holders as they were.
    if (checked_product({12, n}, knot.bead_capacity) < 0 || 12 > knot.component_capacity || tangle_holder_capacity < 6) {
        report_formatted_int("!too many beads (%d) per component", n);
        return;
    }
    save_undo_state(); // the cube replaces the user's knot
    knot.bead_count = 12 * n;
    knot.component_count = 12;
    // Arc k owns beads k * n to (k + 1) * n - 1, the same layout cube_end_bead relies on. With n =
    // 5, arc 2 has beads 10 to 14.
    for (int k = 0; k < 12; k++) {
        knot.component_table[k].first_bead = k * n;
        knot.component_table[k].last_bead = (k + 1) * n - 1;
        knot.component_table[k].closed = 0;
    }
    tangle_holder_count = 6;
    rebuild_bead_links();
    static const char* const axes[6] = {"+x-z", "+z+y", "+x+y", "-z+y", "+x+z", "+x-y"};
    static const int comps[6][4] = {{-3, -12, 1, 2}, {-5, -1, 4, 8},  {-6, -2, 5, 9},
                                    {-7, 3, 6, -10}, {10, -9, -8, 11}, {7, -11, -4, 12}};
    // Across the six rows of comps each number from 1 to 12 occurs once positive and once
    // negative, so each of the 24 arc ends gets exactly one position. A changed entry must keep
    // that balance.
    for (int i = 0; i < 6; i++) place_cube_holder(tangle_holders[i], axes[i], comps[i], n, S, R);
    // Turns the bead order of these two holders by one place, b0 b1 b2 b3 becoming b1 b2 b3 b0.
    // The positions are already written and stay with their beads, so this changes only which bead
    // comes first, and it has to precede the computation below.
    for (int i : {2, 5}) {
        int* b = tangle_holders[i].beads;
        int b0 = b[0];
        b[0] = b[1], b[1] = b[2], b[2] = b[3], b[3] = b0;
    }
    for (int i = 0; i < 6; i++)
        if (!compute_tangle_holder(tangle_holders[i])) break;
    // Spreads the inner beads evenly on the straight line between the two ends. With n = 5 they
    // sit at 0.25, 0.5 and 0.75; with n = 2 there are none.
    if (n > 2)
        for (int k = 0; k < 12; k++) {
            int first = k * n, last = first + n - 1;
            for (int p = first + 1; p < last; p++)
                interpolate_vectors(&knot.bead_positions[p], &knot.bead_positions[first], &knot.bead_positions[last],
                                    static_cast<double>(p - first) / (n - 1));
        }
    knot_changed();
    params.dirty = 1;
}

// Cuts a two-strand link into the shape of one holder: three cuts, two deletions, and the holder
// of the beads 1, 4, 7 and 2 that remain.
static void holder_from_current_link() {
    if (knot.component_count != 2) {
        report_message("must have two components");
        return;
    }
    for (int k = 0; k < 2; k++)
        if (knot.component_table[k].closed) {
            report_formatted_int("component #%d must be open", k);
            return;
        }
    // These are last minus first, one less than the bead count. Two strands of 10 beads, numbered
    // from 0, give L0 = L1 = 9 and cuts at 17, 11, 7 and 1.
    int L0 = knot.component_table[0].last_bead - knot.component_table[0].first_bead;
    int L1 = knot.component_table[1].last_bead - knot.component_table[1].first_bead;
    // The cuts go from the highest bead number down and component 4 is deleted before component 1,
    // so a step does not renumber what a later one refers to. The closing tholder line starts with
    // a number and so ends in four_bead_form.
    execute_formatted_command("cut %d", L0 + L1 - 1);
    execute_formatted_command("cut %d", L0 + 2);
    execute_formatted_command("cut %d", L0 - 2);
    execute_command_line("cut 1");
    execute_command_line("delete 4");
    execute_command_line("delete 1");
    execute_command_line("tholder 1 4 7 2");
}

static void list_holders() {
    print_std_string(pluralize(tangle_holder_count, "tangle holder") + "\n");
    for (int i = 0; i < tangle_holder_count; i++) {
        const TangleHolder& h = tangle_holders[i];
        print_format("%2d: %d %d %d %d  ", i, h.beads[0], h.beads[1], h.beads[2], h.beads[3]);
        print_format("radius: %.3f  ", h.radius);
        print_format("centre: %.2f %.2f %.2f  ", h.centre.x, h.centre.y, h.centre.z);
        print_text(h.reverse ? "LHS: " : "RHS: ");
        print_format("u: %.2f %.2f %.2f  ", h.u.x, h.u.y, h.u.z);
        print_format("v: %.2f %.2f %.2f  ", h.v.x, h.v.y, h.v.z);
        print_format("w: %.2f %.2f %.2f\n", h.w.x, h.w.y, h.w.z);
    }
}

// Command lines that recreate the holders, handedness included (mass comes back as 1).
static void print_holder_info() {
    // Starts with init so that replaying the lines replaces the existing holders instead of adding
    // to them.
    print_text("thold init\n");
    for (int i = 0; i < tangle_holder_count; i++) {
        const TangleHolder& h = tangle_holders[i];
        print_format("thold %d %d %d %d ", h.beads[0], h.beads[1], h.beads[2], h.beads[3]);
        // This letter comes back as the fifth argument, where four_bead_form reads the handedness.
        print_text(h.reverse ? "L" : "R");
        print_format(" %f\n", h.mass);
    }
}

// argc includes the sub-command word, so "delete 3" counts as 2.
static bool count_is(int argc, int n) {
    if (argc == n) return true;
    report_formatted_int("!wrong number (%d) of arguments", argc);
    return false;
}

// A holder index of word k, range-checked.
static TangleHolder* holder_at(int* ints, int k) {
    // Words count from 1 but ints from 0, so word 2 of "flip 3" is ints[1].
    if (!valid_holder_index(ints[k - 1])) return nullptr;
    return &tangle_holders[ints[k - 1]];
}

// Slot j receives the bead from the j-th index given. The old beads are copied out first because
// writing in place would overwrite ones still to be read.
static void permute_and_recompute(TangleHolder& h, int i0, int i1, int i2, int i3) {
    int b[4] = {h.beads[i0], h.beads[i1], h.beads[i2], h.beads[i3]};
    std::memcpy(h.beads, b, sizeof b);
    compute_tangle_holder(h);
    params.dirty = 1;
}

// The tests run top to bottom and the first match wins, so moving a branch can change where a word
// accepted by more than one test goes. A line without arguments gives an empty word, which must
// fail the matches ahead of argc == 0 for the listing to appear. The result is 1 even when a
// sub-command is refused.
static int tholder_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w = argc >= 1 ? argv[1] : "";
    if (match_abbrev(w, "init")) {
        clear_tangle_holders();
        print_text("tangle holders initialized (cleared)\n");
    } else if (match_abbrev(w, "alloc")) {
        allocate_tangle_holders(ints[1]);
    } else if (match_abbrev(w, "install")) {
        if (argc < 3) install_tangle_template(argument_word(argv, 2, argc));
        else report_formatted_int("!wrong number of arguments (%d)", argc);
    } else if (argc == 1 && !std::strcmp(w, "check")) {
        check_tangle_holders();
    } else if (argc == 0) {
        list_holders();
    } else if (match_abbrev(w, "info")) {
        print_holder_info();
    } else if (match_abbrev(w, "delete")) {
        if (!count_is(argc, 2)) return 1;
        int i = ints[1];
        if (!valid_holder_index(i)) return 1;
        // Closes the gap and keeps the order, so holders after i move down one index: deleting 1
        // of four turns 2 and 3 into 1 and 2.
        for (int k = i; k + 1 < tangle_holder_count; k++) tangle_holders[k] = tangle_holders[k + 1];
        tangle_holder_count--;
        params.dirty = 1;
        print_formatted_int("tangle holder #%d deleted\n", i);
    } else if (match_abbrev(w, "shift") || match_abbrev(w, "rotate")) {
        if (!count_is(argc, 3)) return 1;
        TangleHolder* h = holder_at(ints, 2);
        if (!h) return 1;
        // Brings negative amounts into 0 to 3, so -1 becomes 3. A shift by 1 turns beads 7 1 2 4
        // into 1 2 4 7; a multiple of 4 leaves the holder untouched.
        int k = ((ints[2] % 4) + 4) % 4;
        if (k > 0) permute_and_recompute(*h, k % 4, (k + 1) % 4, (k + 2) % 4, (k + 3) % 4);
    } else if (match_abbrev(w, "select")) {
        start_tholder_selection();
    } else if (match_abbrev(w, "exit")) {
        end_tholder_selection();
    } else if (match_abbrev(w, "flip")) {
        if (!count_is(argc, 2)) return 1;
        // Swaps the beads within each pair: a b c d becomes b a d c.
        if (TangleHolder* h = holder_at(ints, 2)) permute_and_recompute(*h, 1, 0, 3, 2);
    } else if (match_abbrev(w, "hand")) {
        if (!count_is(argc, 2)) return 1;
        if (TangleHolder* h = holder_at(ints, 2)) {
            // Toggled before the permutation, because the recomputation inside it must see the new
            // handedness together with the reversed bead order.
            h->reverse = !h->reverse;
            permute_and_recompute(*h, 3, 2, 1, 0);
        }
    } else if (match_abbrev(w, "cycle")) {
        // Only reports the reduced amount; cycling itself is not defined.
        if (tangle_holder_count >= 2) {
            int k = argc >= 2 ? ints[1] : 1;
            k = ((k % tangle_holder_count) + tangle_holder_count) % tangle_holder_count;
            print_formatted_int("cycle by %d\n", k);
        }
    } else if (match_abbrev(w, "normalize")) {
        update_tangle_holders(1);
    } else if (match_abbrev(w, "embed")) {
        // Without a value, -1 is passed in its place.
        embed_tangle_holders(argc >= 2 ? doubles[1] : -1);
    } else if (match_abbrev(w, "cube")) {
        make_holder_cube(ints[1], argc - 1, doubles[2], doubles[3]);
    } else if (match_abbrev(w, "mass")) {
        if (TangleHolder* h = holder_at(ints, 2)) h->mass = doubles[2];
    } else if (match_abbrev(w, "swap")) {
        if (tangle_holder_count >= 2) swap_tangle_holders(ints[1], ints[2]);
    } else if (match_abbrev(w, "reverse")) {
        // Swaps from the outside in: four holders exchange 0 with 3 and 1 with 2, and with an odd
        // count the middle one stays.
        if (tangle_holder_count >= 2)
            for (int i = 0, j = tangle_holder_count - 1; i < j; i++, j--) swap_tangle_holders(i, j);
    } else if (match_abbrev(w, "current")) {
        holder_from_current_link();
    } else if (match_abbrev(w, "oauto")) {
        holders_from_points_by_clicks();
    } else if (match_abbrev(w, "auto")) {
        holders_from_points();
    } else {
        // Any first word not matched above lands here, so a mistyped sub-command is reported as a
        // bad bead argument or a wrong argument count.
        four_bead_form(argv, ints, types, argc);
    }
    return 1;
}

// Both names are used by this code itself: holder_from_current_link runs "tholder" and
// print_holder_info writes "thold" lines.
void register_tholder_commands() { register_command("tholder,thold", tholder_command); }
