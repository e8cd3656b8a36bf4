// The unit tests run many to a process (the sanitizer pass runs a few processes of many tests
// each), so each test starts as the process started: the parameters, the graphics switch, the
// drawing mode, the knot-wide flags, the crossing projection, the search lists, the walls'
// sphere, the last message and the colour names as they were, none of the data a knot file
// carries in sections of its own (worms, blocks, triads, DNA loops, a Celtic grid ...), and no
// worker threads running: a death test forks, and its child has none of the parent's threads, so
// a pool with workers would fail at the child's exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dna/dna_services.h"
#include "invariants/crossings.h"
#include "io/knot_file_hooks.h"
#include "model/draw_mode.h"
#include "model/knot_flags.h"
#include "model/world.h"
#include "render/colour/colour.h"
#include "render/tubes/tube_settings.h"

namespace {
class ProcessStateGuard : public ::testing::EmptyTestEventListener {
    Parameters saved_params_;
    int saved_graphics_ = 0, saved_mode_ = 0;
    int saved_flags_[4] = {};
    unsigned char saved_rmasses_ = 0;
    int saved_projection_ = 0;
    std::vector<std::string> saved_lists_[3];
    std::string saved_temporary_;
    static constexpr char kModes[3] = {'r', 'w', 'x'};
    void OnTestStart(const ::testing::TestInfo&) override {
        saved_params_ = params;
        saved_graphics_ = graphics_enabled;
        saved_mode_ = knot_drawing_mode;
        saved_flags_[0] = masses_enabled, saved_flags_[1] = rmass_jitter;
        saved_flags_[2] = multi_valued_cylinders, saved_flags_[3] = per_component_tube_resolution;
        saved_rmasses_ = save_rmasses;
        saved_projection_ = xing_projection_index();
        for (int m = 0; m < 3; m++) saved_lists_[m] = search_list(kModes[m]);
        saved_temporary_ = temporary_location;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        params = saved_params_;
        graphics_enabled = saved_graphics_;
        knot_drawing_mode = saved_mode_;
        masses_enabled = saved_flags_[0], rmass_jitter = saved_flags_[1];
        multi_valued_cylinders = saved_flags_[2], per_component_tube_resolution = saved_flags_[3];
        save_rmasses = saved_rmasses_;
        set_xing_projection_index(saved_projection_);
        clear_search_lists();
        // Each folder goes to the front of its list: the last one first.
        for (int m = 0; m < 3; m++) {
            const char mode[2] = {kModes[m], '\0'};
            for (auto d = saved_lists_[m].rbegin(); d != saved_lists_[m].rend(); ++d) add_search_dirs(d->c_str(), mode);
        }
        temporary_location = saved_temporary_;
        for (const char* tag : {"META", "DNAL", "WORM", "TRIA", "ATGC", "CBC1", "BLOK", "CUBE"}) reset_owned_section(tag);
        clear_dna_loop_state();  // the DNAL section is written while a solution is found
        discard_paths();
        install_celtic_cells(nullptr, 0);
        celtic_reset_defaults();
        set_parallel_threads(0);  // stops the workers; the machine's count again
        utility_sphere_centre = {0, 0, 0};  // the walls' sphere
        utility_sphere_radius = 6.0;
        forget_last_message();  // a repeated plain message is not printed
        forget_colour_database();  // a test that moved the home may have failed to read it
    }
};
const bool guarded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
    return true;
}();
}  // namespace
