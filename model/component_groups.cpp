// Component groups (the group command): a knot of two states of one shape kept out of the arrays
// as a named object, morphed, turned and spun when the scenery draws it. The table is made on the
// first add and lives until "group init".
#include "model/component_groups.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/random.h"

// Keeps shapes taken from the knot in a table of their own and animates them by time. add_group
// checks the knot, copies its beads and component records into the next free slot and then empties
// the knot, so a group no longer depends on the arrays. The group command changes a group's
// settings, and update_group turns those settings and the clock into the morph state, spin angle
// and current beads that a drawing reads. The table pointer and groups_in_use are shared by all
// functions here; slots from groups_in_use upwards do not count as groups.
float group_line_width = 1.0f;

static ComponentGroup* groups = nullptr;  // kGroupTableSize records once made
// Raised only at the end of a successful add_group, so a slot touched by a refused add is simply
// filled again by the next one.
static int groups_in_use = 0;

// The name comes from strdup and needs free, while the arrays come from new[] and need delete[].
// Assigning a fresh record afterwards clears the pointers, so none is left dangling.
static void free_group(ComponentGroup& g) {
    std::free(g.name);
    delete[] g.stored;
    delete[] g.component_beads;
    delete[] g.current;
    delete[] g.records;
    g = ComponentGroup();
}

// Setting the table pointer to null makes the next add_group build a new table. Pointers obtained
// from group_at are invalid after this call.
void free_groups() {
    if (!groups) return;
    for (int i = 0; i < groups_in_use; i++) free_group(groups[i]);
    delete[] groups;
    groups = nullptr;
    groups_in_use = 0;
}

int group_count() { return groups_in_use; }

// The table never grows or moves, so the pointer stays valid until free_groups.
ComponentGroup* group_at(int index) {
    if (!groups || index < 0 || index >= groups_in_use || !groups[index].name) return nullptr;
    return &groups[index];
}

// The comparison is exact, unlike the abbreviations allowed for options; of equal names the lowest
// index wins.
int find_group_by_name(const char* name) {
    if (!groups || !name) return kNoGroup;
    for (int i = 0; i < groups_in_use; i++)
        if (groups[i].name && !std::strcmp(groups[i].name, name)) return i;
    return kNoGroup;
}

static void init_groups() {
    groups = new ComponentGroup[kGroupTableSize];
    groups_in_use = 0;
    print_text("init_groups () NOT MEMORY MANAGED PROPERLY!!\n");
}

// The checks come before any copying, so a refusal leaves the knot alone. The table is made first,
// however, and exists even after a refused add.
bool add_group(const char* name, int states) {
    if (!groups) init_groups();
    if (knot.bead_count < 3) {
        report_message("!nothing to add");
        return false;
    }
    if (states < 1) {
        report_message("!must have at least one state");
        return false;
    }
    // A group's states must split the components evenly; going on would pair shapes that do not
    // belong together and still empty the knot.
    if (knot.component_count % states != 0) {
        report_format("!number of components (%d) must be multiple of number of states (%d)", knot.component_count, states);
        return false;
    }
    // An unnamed record counts as unused, so a group without a name could never be found again.
    if (!name || !*name) {
        report_message("!a group needs a name");
        return false;
    }
    if (groups_in_use >= kNoGroup) {
        report_message("!no room for more groups");
        return false;
    }
    const double now = elapsed_seconds();
    // The slot is filled in place but is not yet counted as a group.
    ComponentGroup& g = groups[groups_in_use];
    g.random_phase = rand_uniform();
    g.random_size = random_between(0.5, 2.0);
    g.morph_start = now + 9999999.9;  // no morph until a transform option sets it
    // One state, or three states with six components, passes the divisibility test above and is
    // turned away here.
    if (states != 2) {
        report_message("!can only handle 2 states for now!");
        return false;
    }
    // Component i of the first state is paired with component i + half of the second: with 6
    // components the pairs are 0-3, 1-4 and 2-5. Equal bead counts in each pair let the morph
    // match beads one to one.
    const int comps = knot.component_count, half = comps / 2;
    for (int i = 0; i < half; i++) {
        int a = component_bead_count(i), b = component_bead_count(i + half);
        if (a != b) {
            report_format("!number of beads (%d) is not equal to (%d)", a, b);
            return false;
        }
    }
    g.name = strdup(name);
    g.states = 2;
    g.beads = knot.bead_count;
    g.components = comps;
    g.components_per_state = half;
    // The pairs have equal lengths, so half the beads belong to each state. Bead k of the first
    // state then has its partner at stored[k + beads_per_state].
    g.beads_per_state = knot.bead_count / 2;
    g.state = 0.0;
    g.component_beads = new int[comps];
    g.records = new ComponentRecord[comps];
    for (int c = 0; c < comps; c++) {
        g.component_beads[c] = component_bead_count(c);
        g.records[c] = knot.component_table[c];
    }
    g.stored = new Vec3[g.beads];
    for (int b = 0; b < g.beads; b++) g.stored[b] = knot.bead_positions[b];
    // The parentheses zero the entries; real positions appear with the first update_group.
    g.current = new Vec3[g.beads_per_state]();
    g.time_zero = g.last_draw_time = now;
    g.spin_angle = 0.0;
    g.spin_axis = {0, 0, 1};
    // Distances are measured from the origin, not from the centre of the shape, so a knot lying
    // off the origin gets a larger radius.
    g.radius = 0.0;
    for (int b = 0; b < g.beads_per_state; b++) g.radius = std::fmax(g.radius, vector_length(&g.stored[b]));
    groups_in_use++;
    // This must come last, because everything the group needs has to be copied before the arrays
    // are emptied.
    execute_command_line("delete all");
    return true;
}

// The beads are interpolated with the state held on entry; the state worked out below serves the
// next call. Nothing happens when the index names no group.
void update_group(int index, double now) {
    ComponentGroup* g = group_at(index);
    if (!g) return;
    const int n = g->beads_per_state;
    for (int k = 0; k < n; k++) interpolate_vectors(&g->current[k], &g->stored[k], &g->stored[k + n], g->state);
    // With a start of 10 and a duration of 4, time 11 gives 0.25 and any time from 14 on gives 1.
    // Before the start the state stays as it was set; after it, each call overwrites it.
    if (now > g->morph_start) {
        // A morph of no length is over as soon as it starts.
        g->state = g->morph_duration > 0 ? std::fmin((now - g->morph_start) / g->morph_duration, 1.0) : 1.0;
    }
    // The rate counts elapsed time and the step counts calls: at 90 degrees per second, 0.5 s
    // after the last update and with a step of 2, the angle grows by 47. It is not wrapped at 360.
    // last_draw_time must be moved on only after this sum.
    g->spin_angle += g->spin_rate * (now - g->last_draw_time) + g->spin_step;
    g->last_draw_time = now;
    // get_group_position returns this copy, so a changed position shows there only after an
    // update.
    g->drawn_position = g->position;
}

void get_group_position(int index, Vec3* out) {
    ComponentGroup* g = group_at(index);
    if (g && out) *out = g->drawn_position;
}

// A rate of 90 over 4 seconds is one full turn, which for radius 2 gives about 12.57. The spin
// step is not counted, and a negative rate gives a negative distance.
double group_rolling_distance(int index, double t0) {
    ComponentGroup* g = group_at(index);
    if (!g) return 0.0;
    return g->spin_rate * (elapsed_seconds() - t0) / 360.0 * 2.0 * M_PI * g->radius;
}

// ---- The group command ----

static void print_group_info(const ComponentGroup& g, int index) {
    // The printed "phase" is spin_step, the degrees added at each update.
    print_format("Group %s (%d) in state %f (%d states)\n", g.name, index, g.state, g.states);
    print_format("axis %f %f %f\n", g.axis.x, g.axis.y, g.axis.z);
    print_format("rotation freq %f phase %f current %f\n", g.spin_rate, g.spin_step, g.spin_angle);
}

// The options after a group's name, each followed by its values; absent values read as 0.
static void apply_group_options(ComponentGroup& g, int index, char argv[][kWordSize], const double* doubles, int argc) {
    auto value = [&](int word) { return word <= argc ? doubles[word - 1] : 0.0; };
    auto vector_at = [&](int word) { return Vec3{value(word), value(word + 1), value(word + 2)}; };
    int k = 2;
    // k stands on an option word and moves past it and its values. In "g axis 0 0 1 angle 90" it
    // goes from 2 to 6 and then to 8, which ends the loop.
    while (k <= argc) {
        const char* o = argv[k];
        if (match_abbrev(o, "axis")) {
            g.axis = vector_at(k + 1);
            k += 4;
        } else if (match_abbrev(o, "raxis")) {
            g.spin_axis = vector_at(k + 1);
            k += 4;
        } else if (match_abbrev(o, "position")) {
            g.position = vector_at(k + 1);
            k += 4;
        } else if (match_abbrev(o, "angle")) {
            g.angle = value(k + 1);
            k += 2;
        } else if (match_abbrev(o, "rotation")) {
            g.spin_rate = value(k + 1);
            g.spin_step = value(k + 2);
            g.spin_angle = value(k + 3);
            k += 4;
        } else if (match_abbrev(o, "transform")) {
            // The first value is a delay from now: at time 100, "transform 2 5" starts the morph
            // at 102 and completes it at 107.
            g.morph_start = elapsed_seconds() + value(k + 1);
            g.morph_duration = value(k + 2);
            k += 3;
        } else if (match_abbrev(o, "state")) {
            g.state = value(k + 1);
            k += 2;
        } else if (match_abbrev(o, "rolling")) {
            if (value(k + 1) != 0) report_message("!rolling is not working!");
            g.rolling = 0;
            k += 2;
        } else if (match_abbrev(o, "info")) {
            print_group_info(g, index);
            k += 1;
        } else {
            // Only the unknown word is skipped, so values after it are read as options in their
            // turn.
            report_formatted_string("!unknown option `%s'", o);
            k += 1;
        }
    }
}

// Subcommand words are tested before group names, so a group whose name matches one of them cannot
// be addressed by it. The loops are harmless without a table, as groups_in_use is then 0.
static int group_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    const char* w1 = argument_word(argv, 1, argc);
    if (match_abbrev(w1, "add")) {
        add_group(argument_word(argv, 2, argc), ints[2]);
    } else if (match_abbrev(w1, "list")) {
        for (int i = 0; i < groups_in_use; i++) {
            const ComponentGroup& g = groups[i];
            print_format("#%d: %s ns %d nb %d nc %d ra %f\n", i, g.name ? g.name : "", g.states, g.beads, g.components,
                         g.radius);
        }
    } else if (match_abbrev(w1, "reset")) {
        for (int i = 0; i < groups_in_use; i++) {
            ComponentGroup& g = groups[i];
            g.state = 0;
            g.rolling = 0;
            g.angle = g.spin_rate = g.spin_step = g.spin_angle = 0;
            g.position = {0, 0, 0};
            g.spin_axis = {0, 0, 1};
            group_line_width = 1.0f;
        }
        print_text("groups reset\n");
    } else if (match_abbrev(w1, "rolling")) {
        // Rolling is not available; the word is accepted and does nothing.
    } else if (match_abbrev(w1, "state")) {
        for (int i = 0; i < groups_in_use; i++) groups[i].state = doubles[1];
    } else if (match_abbrev(w1, "width")) {
        group_line_width = static_cast<float>(doubles[1]);
    } else if (match_abbrev(w1, "zerotime")) {
        double now = elapsed_seconds();
        for (int i = 0; i < groups_in_use; i++) groups[i].time_zero = now;
    } else if (match_abbrev(w1, "init")) {
        free_groups();
    } else if (!groups) {
        report_message("!no groups");
    } else {
        int index = find_group_by_name(w1);
        if (index == kNoGroup) {
            report_formatted_string("!no group with name `%s'", w1);
            return 1;
        }
        apply_group_options(groups[index], index, argv, doubles, argc);
    }
    return 1;
}

void register_group_command() { register_command("group", group_command); }
