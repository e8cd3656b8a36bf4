// Owns the actions behind the Velmora panels: relax modes (walls, masses, strengths), the sphere
// radius, the example files by their fixed names, the node toggle and the guipref lines.
#include "velmora/velmora_panel_actions.h"

#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "model/world.h"
#include "velmora/velmora_state.h"

namespace {
// The walls of the relaxation that keep the beads inside (101) or outside (102) the utility sphere.
constexpr int kWallInsideSphere = 101, kWallOutsideSphere = 102;

const char* const kReactionPaths[10] = {"011", "022", "033", "044", "055", "066", "077", "088", "099", "126"};
const char* const kNeighbourhoods[30] = {
    "000-07", "000-11", "000-20", "000-30", "000-70", "001-10", "001-25", "001-50", "002-10", "002-25",
    "002-50", "003-10", "003-25", "003-50", "004-25", "004-50", "005-25", "006-20", "007-20", "007-99",
    "008-99", "009-89", "010-77", "016-333", "020-200", "020-99", "056-251", "082-43", "096-268", "102-10"};
const char* const kShortestPaths[23] = {"1-1_3-1_D2", "1-1_3-2_D2", "1-1_5-3_D2",  "1-1_7-1_D3",     "1-1_7-6_D3",
                                        "13-1_13-12_D12", "2tref_D3", "3-1_5-1_D1+2", "5-1_5-4_D4", "5-3_13-8_D2",
                                        "5-4_3-1_D3",  "9-1_9-8_D8", "A", "B", "C", "D8", "E", "F", "J", "M", "N",
                                        "P", "Q"};

void use_strengths(double hooke, double charge) {
    params.hooke = hooke;
    params.charge = charge;
}
}  // namespace

// The inside and outside modes give the beads of the sphere's side mass (the others none) and
// raise the wall of that side; "relax all" drops the masses. A mode runs only while its button is
// on, so pressing a running mode's button again stops it.
void set_velmora_relax_mode(int mode) {
    VelmoraState& s = velmora_state;
    const int saved_silent = params.silent;
    params.silent = 1;
    execute_command_line("go 0");
    params.wall = 0;
    switch (mode) {
        case 0:
        case 1:
            if (mode == 0) s.outside_on = s.all_on = 0;
            else s.all_on = s.inside_on = 0;
            use_strengths(s.inside_hooke, s.inside_charge);
            execute_command_line(mode == 0 ? "mass insphere 1" : "mass insphere 0");
            execute_command_line(mode == 0 ? "mass outsphere 0" : "mass outsphere 1");
            execute_command_line("mass on");
            params.walindex = mode == 0 ? kWallInsideSphere : kWallOutsideSphere;
            params.wall = 1;
            if (mode == 0 ? s.inside_on : s.outside_on) execute_command_line("go");
            break;
        case 2:
            s.inside_on = s.outside_on = s.all_on = 0;
            execute_command_line("mass off");
            break;
        case 3:
            s.inside_on = s.outside_on = 0;
            use_strengths(s.all_hooke, s.all_charge);
            execute_command_line("mass off");
            if (s.all_on) execute_command_line("go");
            break;
        default: break;
    }
    params.silent = saved_silent;
}

void apply_inside_dynamics() { use_strengths(velmora_state.inside_hooke, velmora_state.inside_charge); }
void apply_all_dynamics() { use_strengths(velmora_state.all_hooke, velmora_state.all_charge); }

void announce_sphere_radius_choice(int automatic) {
    print_text(automatic ? "\nSphere radius will be chosen by Velmora automatically\n\n"
                         : "\nSphere radius will be set to slider value\n\n");
}

void set_sphere_radius_from_slider() {
    if (velmora_state.edition == 2) {
        report_message("!Feature available only in Velmora-X");
        return;
    }
    utility_sphere_radius = velmora_state.sphere_radius;
    request_view_redisplay();
}

const char* velmora_example_name(int id) {
    if (id >= 0 && id < 10) return kReactionPaths[id];
    if (id >= 10 && id < 40) return kNeighbourhoods[id - 10];
    if (id >= 40 && id < kVelmoraExampleCount) return kShortestPaths[id - 40];
    return nullptr;
}

std::string velmora_example_file(int id) {
    const char* name = velmora_example_name(id);
    if (!name) return std::string();
    const char* prefix = id < 10 ? "rpath" : (id < 40 ? "neigh" : "spath");
    return std::string(prefix) + name + ".k";
}

// The file name comes from the fixed tables only, never from outside text.
void load_example_file(int id) {
    const std::string file = velmora_example_file(id);
    if (file.empty()) {
        report_message("!This can't happen!");
        return;
    }
    if (velmora_state.switch_to_x_on_load) execute_command_line("panel set velmora 3");
    execute_formatted_command("load %s", file.c_str());
}

void velmora_toggle_nodes() {
    velmora_state.tree_nodes_shown = !velmora_state.tree_nodes_shown;
    request_view_redisplay();
    execute_command_line("mode ~k");
}

void write_velmora_guiprefs(FILE* file) {
    const VelmoraState& s = velmora_state;
    const char* head = "guipref Velmora";
    if (s.zoo_size != 5 || s.cat_rat != 1) std::fprintf(file, "%s %s %d %d\n", head, "zoo", s.zoo_size, s.cat_rat);
    if (s.tube_scale != 0.35 || s.tube_radius != 0.4)
        std::fprintf(file, "%s %s %f %f\n", head, "tube", s.tube_scale, s.tube_radius);
    if (s.dist_graph != 1) std::fprintf(file, "%s %s %d\n", head, "3drpath", s.dist_graph);
}

void set_velmora_guipref(const char* keyword, int first_int, int second_int, double first_real, double second_real) {
    VelmoraState& s = velmora_state;
    if (!keyword) return;
    if (match_abbrev_nocase(keyword, "zoo")) {
        s.zoo_size = first_int;
        s.cat_rat = second_int;
    } else if (match_abbrev_nocase(keyword, "tube")) {
        s.tube_scale = first_real;
        s.tube_radius = second_real;
    } else if (match_abbrev_nocase(keyword, "3drpath")) {
        s.dist_graph = first_int;
    }
}
