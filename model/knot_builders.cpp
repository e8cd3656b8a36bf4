// Knots built from outside, point by point: the component builder behind the scripting
// binding's add-component function, and the api knot. Both end by replacing the current knot.
#include <string>

#include "model/knot_memory.h"
#include "core/output.h"
#include "model/knot_arrays.h"
#include "model/knot_objects.h"

static Knot api_knot;
Knot builder_knot;
static int built_knot_counter = 1;

// Writes k over the current knot and runs the knot-changed update.
static void replace_current_knot(Knot& k) {
    save_undo_state();
    if (k.copyToGlobalKnot()) knot_changed();
}

void build_component(const Vec3& point, int mode) {
    if (mode == BUILD_BEGIN) {
        builder_knot = Knot();
        builder_knot.name = "Knot #" + std::to_string(built_knot_counter++);
        if (knot.component_count >= 1) builder_knot.copyFromGlobalKnot();
        builder_knot.addFilament();
    } else if (!(mode & BUILD_FINISH)) {
        builder_knot.addPoint(point.x, point.y, point.z);
    } else {
        if ((mode & BUILD_CLOSE) && !builder_knot.filaments.empty()) builder_knot.filaments.back().close();
        replace_current_knot(builder_knot);
    }
}

void clearKnot() {
    print_std_string("clearKnot\n");
    api_knot = Knot();
}

void add_filament_to_api_knot(const std::vector<Vec3>& points, int close) {
    print_std_string("add filament\n");
    api_knot.filaments.emplace_back(points, close);
}

void copy_api_knot_to_arena() {
    print_std_string("copy to Arena\n");
    replace_current_knot(api_knot);
}
