// Tangle services used by other subsystems: the holder records and their allocation.
#include "tangles/tangle_services.h"

#include <vector>

#include "core/output.h"
#include "core/parameters.h"

void load_knot_by_fraction(int p, int q) { report_message("!rational knots are not available yet"); }

// Start-up allocates the first 102 records.
static std::vector<TangleHolder> holder_records;
TangleHolder* tangle_holders = nullptr;
int tangle_holder_capacity = 0;
int tangle_holder_count = 0;

void allocate_tangle_holders(int n) {
    if (n >= 4445) {
        report_formatted_int("!absurd number (%d) of tangle holders requested", n);
        return;
    }
    if (n <= tangle_holder_capacity) {
        print_formatted_int("maximum number of tangle holders is %d\n", tangle_holder_capacity);
        return;
    }
    holder_records.assign(static_cast<size_t>(n), TangleHolder{});
    tangle_holders = holder_records.data();
    tangle_holder_capacity = n;
    if (tangle_holder_count > n) tangle_holder_count = n;
}

void clear_tangle_holders() {
    tangle_holder_count = 0;
    for (TangleHolder& h : holder_records) h.reverse = 0;
    params.dirty = 1;
}

// The frames are the tangle tools' to compute; until they exist the holders stay as read.
void update_tangle_holders(int) {}

// Until the tangle tools exist their views draw nothing and ignore input.
void tangle_calc_display_function() {}
void tholder_mouse_function(int, int, int, int) {}
double velmora_zoom = 1.0, velmora_pan_x = 0.0, velmora_pan_y = 0.0;
void velmora_display_function() {}
void velmora_mouse_function(int, int, int, int) {}
void velmora_motion_function(int, int) {}
void velmora_passive_motion_function(int, int) {}
void reaction_path_tree_display_function() {}
void reaction_path_tree_reshape_function(int, int) {}
void reaction_path_tree_mouse_function(int, int, int, int) {}
void reaction_path_tree_motion_function(int, int) {}
void reaction_path_tree_passive_motion_function(int, int) {}
