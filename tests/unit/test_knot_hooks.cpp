// The knot model's hooks: without an installed function every request gives its stand-in answer,
// and the wiring the programs run routes the model's requests to the layers that serve them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/bead_operations.h"
#include "model/knot_arrays.h"
#include "model/knot.h"
#include "model/knot_hooks.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/modes/picked_bead.h"

void register_all_commands();

namespace {

// Puts the table back as the test program wired it, whatever a test installed.
class KnotHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("delete")) register_all_commands();
        set_default_parameters();
        saved = knot_hooks();
        build_test_knot({{circle(12), true}});
        picked_bead = -1;
    }
    void TearDown() override {
        install_knot_hooks(saved);
        picked_bead = -1;
    }
    static std::vector<Vec3> circle(int n) {
        std::vector<Vec3> p;
        for (int i = 0; i < n; i++) p.push_back(Vec3{std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
        return p;
    }
    KnotHooks saved = {};
};

TEST_F(KnotHooksTest, AnEmptyTableGivesEveryStandInAnswer) {
    install_knot_hooks(KnotHooks{});
    double x = 7, y = 8;
    struct Case {
        const char* request;
        std::function<long()> call;
        long expected;
    };
    const Case cases[] = {
        {"bead deletion deletes nothing", [] { return long(delete_bead_keeping_type_checked(3, 1)); }, 0},
        {"plain bead deletion deletes nothing", [] { return long(delete_bead_keeping_type(3)); }, 0},
        {"no refused moves", [] { return long(moves_refused_last_step()); }, 0},
        {"the writhe is 0", [] { return long(knot_writhe_quietly()); }, 0},
        {"no crossing point", [&] { return long(crossing_point_in_projection(1, &x, &y)); }, 0},
        {"no bead is held", [] { return long(held_bead()); }, -1},
        {"a knot object file is not read", [] { Knot k; return long(read_knot_object_file(nullptr, k)); }, 0},
        {"a knot object file is not written", [] { Knot k; return long(write_knot_object_file(nullptr, k, 1)); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.request;
    EXPECT_EQ(x, 7);  // an absent crossing leaves the point alone
    EXPECT_EQ(y, 8);
}

// The same model operations with the program's wiring and without any hook.
TEST_F(KnotHooksTest, TheWiringRoutesTheModelRequestsUpward) {
    struct Case {
        bool wired;
        int beads_after_delete;  // "delete bead 3" on a 12-bead circle
        bool colour_changed;     // auto colouring under a colour converter
        int held_after_renumbering;
    };
    const Case cases[] = {{true, 11, true, 1}, {false, 12, false, -1}};
    for (const Case& c : cases) {
        install_knot_hooks(saved);
        if (!c.wired) install_knot_hooks(KnotHooks{});
        build_test_knot({{circle(12), true}});
        run_captured("delete bead 3");
        EXPECT_EQ(knot.bead_count, c.beads_after_delete) << "wired " << c.wired;

        build_test_knot({{circle(4), true}, {circle(4), true}});
        for (int i = 0; i < 2; i++) {
            ComponentRecord& r = knot.component_table[i];
            r.red = r.green = r.blue = -1;
        }
        auto_colour_components();
        EXPECT_EQ(knot.component_table[1].red != -1, c.colour_changed) << "wired " << c.wired;

        // Component 0 stored from its last bead backwards: renumbering moves bead 2 to index 1.
        build_test_knot({{circle(4), true}});
        knot.component_table[0].first_bead = 3;
        for (int b = 0; b < 4; b++) {
            knot.next_bead[b] = (b + 3) % 4;
            knot.prev_bead[b] = (b + 1) % 4;
        }
        picked_bead = 2;
        montonize();
        EXPECT_EQ(held_bead(), c.held_after_renumbering) << "wired " << c.wired;
    }
}

}  // namespace
