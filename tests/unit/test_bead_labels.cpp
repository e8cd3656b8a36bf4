// The tick texts of the component labels in their modes.
#include <gtest/gtest.h>

#include <vector>

#include "model/knot_arrays.h"
#include "tests/unit/knot_test_support.h"
#include "ui/text/bead_labels.h"

namespace {

TEST(BeadLabels, TickTextsByMode) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 8; i++) pts.push_back({double(i), 0, 0});
    build_test_knot({{pts, true}});
    knot.bead_masses[5] = 1.234;
    knot.bead_masses[6] = 0.125;  // half a hundredth rounds away from zero
    knot.bead_masses[7] = -0.125;
    struct { int mode, bead; const char* text; } cases[] = {
        {0, 5, "5"}, {1, 5, "123"}, {2, 5, "5:123"}, {1, 6, "13"}, {1, 7, "-13"}, {6, 5, ""}, {3, 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bead_tick_text(c.mode, c.bead), c.text) << c.mode << " " << c.bead;
}

}  // namespace
