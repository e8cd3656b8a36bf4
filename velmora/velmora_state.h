// The Velmora tool's program-wide state and its tsolver command.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/vec.h"
#include "velmora/conway_fractions.h"
#include "velmora/fraction_list.h"

struct ReactionPathNode;

struct VelmoraBall {
    Vec3 centre = {0, 0, 0};
    double radius = 0;
};

struct VelmoraState {
    int A = 1, B = 1, Z = 3, V = 1;
    int f1 = 0, g1 = 1, f2 = 2, g2 = 1;
    int N = 0, i = 0, j = 0;
    int solution_count = 0, free_count = 0;
    char free_letters[2] = {'i', 'j'};
    int edition = 1; // 1 Velmora-X, 2 Velmora-R
    unsigned char legacy = 1;
    int parameters_valid = 1, solve_enabled = 1;
    int filter_f2g2 = 0, set_bead_masses = 0, filter_duplicates = 1, zero_option = 1, cat_rat = 1;
    std::vector<std::string> last_lines;
    // The solution display.
    double views_cylinder_radius = 0.4;
    VelmoraBall views[4]; // ul, ur, ll, lr
    int title_row = -20, middle_row = 20, bottom_row = 20;
    int label_number = 0, equation_index = 0, get_count = 0;
    int views_built = 0; // counts the equations stored, so the display fits each new set once
    // The eight solution buttons: shown flags and the writable labels of ids 2 to 5.
    bool button_shown[8] = {};
    char button_labels[8][8] = {"up", "down", "incr ?", "decr ?", "incr ?", "decr ?", "", ""};
    // The fraction tables and the zoos.
    ConwayFractionTable conway_tables[2];
    int conway_index = 0; // 0 knots, 1 links
    int zoo_kind = 1, zoo_size = 5, zoo_mode = 0, zoo_target = 0;
    int zoo_page_start[5] = {};
    double tube_scale = 0.35, tube_radius = 0.4;
    std::shared_ptr<FractionList> distance_list, tangle_zoo_1, tangle_zoo_2;
    FractionList* current_tangle_zoo = nullptr;
    // The controls' dynamics, examples and preferences (with the controls' actions).
    double inside_charge = 1.5, inside_hooke = 2.0; // relaxing inside or outside the sphere
    double all_charge = 15.0, all_hooke = 1.0;      // relaxing all
    int inside_on = 0, outside_on = 0, all_on = 0;  // the three relax toggle buttons
    int auto_sphere_radius = 1;                     // " auto set": the sphere's radius chosen by the tool
    double sphere_radius = 2.0;                     // " radius"
    int switch_to_x_on_load = 1;
    int example_per_row = 5, example_count = 0;
    bool dyna_built = false, r_built = false, x_built = false, examples_built = false;
    int tree_nodes_shown = 1;                       // "toggle nodes": the reaction tree draws its nodes
    // Knot-distance searches (knot_distances.cpp); distance_list (above) holds the distance-1 knots.
    int distance_format = 4;                     // 4 "tDistvalues3.dat.gz", 2 "tDistvalues3.dat"
    std::string distance_file;                   // escaped full path, empty until found
    std::string lzwe_file;                       // full path of "tDistvalues3.lzwe"
    int last_distance_pair[2] = {-10221022, -10221022};
    int dist_graph = 1;                          // 1 2-D, 2 3-D
    struct RememberedPath {
        int A = 0, B = 0, Z = 0, V = 0;
        bool button_shown = false;
        char label[48] = "---";
    } remembered_paths[6];
    int remembered_count = 0;
    // The reaction-path tree (reaction_paths.cpp).
    ReactionPathNode* tree_root = nullptr;
    ReactionPathNode* tree_last = nullptr;
    ReactionPathNode* tree_picked = nullptr;
    ReactionPathNode* tree_expanding = nullptr;
    Vec3 tree_origin = {-288.43572572, 0, 0};
    Vec3 drag_origin = {0, 0, 0}, drag_start = {0, 0, 0}, pick_point = {0, 0, 0};
    int node_counter = 0;
    struct RememberedTree {
        ReactionPathNode* root = nullptr;
        int distance_format = 0;
    } remembered_trees[6];
};
extern VelmoraState velmora_state;

// The caller constant of the construct protocol, shared with the outside QX-cons-Velmora.
constexpr int kVelmoraCallerId = 271828183;

void velmora_solve();
void velmora_parameters_changed();
void random_knot_pair();
void step_solution(int id);
void set_free_parameter_buttons();
void register_tsolver_commands();

// What the tool asks of the layers above (its controls follow through request_controls_refresh):
// once its pages exist, their controls and the Velmora-Dyna radius with its " auto set" box.
// Filled at start-up; a missing entry is skipped (the ball's own radius is used for the sphere).
struct VelmoraHooks {
    void (*add_controls)() = nullptr;  // the Velmora-R and Velmora-X objects, once each
    bool (*dyna_radius)(double* radius) = nullptr; // false while " auto set" is on
    void (*solution_buttons_changed)() = nullptr;  // button_shown or button_labels changed
};
void install_velmora_hooks(const VelmoraHooks& hooks);
