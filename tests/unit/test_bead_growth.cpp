// Beads added one at a time: the arrays grow geometrically (few reallocations for many beads) and
// every component stays a sound ring while it grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/knot_modifications.h"

namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

class BeadGrowth : public ::testing::Test {
  protected:
    void SetUp() override {
        set_default_parameters();
        free_knot_arrays();
        allocate_beads(100, 1);
        allocate_components(10, 1);
        knot.bead_count = 0;
        knot.component_count = 0;
        start_new_component = 0;
    }
    void TearDown() override { capture_output = 0; }
};

// With the old fixed step of about a thousand beads, 200000 additions reallocated about 200
// times, copying the whole knot each time; growing by half the size needs about 20.
TEST_F(BeadGrowth, ManyAdditionsReallocateLogarithmicallyOften) {
    captured_output.clear();
    capture_output = 1;
    const int n = 200000;
    for (int i = 0; i < n; i++) add_bead_to_last_component("", 3, i * 0.01, 0, 0);
    capture_output = 0;
    EXPECT_EQ(knot.bead_count, n);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_LE(count_of(captured_output, "got memory for"), 25u) << captured_output.substr(0, 400);
    EXPECT_GE(knot.bead_capacity, n);
    EXPECT_DOUBLE_EQ(knot.bead_positions[n - 1].x, (n - 1) * 0.01);
}

// The rings after each addition are those a full relink gives.
TEST_F(BeadGrowth, LinksStayThoseOfAFullRelink) {
    struct Step {
        bool new_component;
        int beads;
    };
    const Step steps[] = {{false, 1}, {false, 4}, {true, 1}, {false, 2}, {true, 3}};
    for (const Step& s : steps) {
        if (s.new_component) add_bead_to_last_component("newcomp", 1, 0, 0, 0);
        for (int k = 0; k < s.beads; k++) {
            add_bead_to_last_component("", 3, knot.bead_count, k, 0);
            std::vector<int> prev(knot.prev_bead, knot.prev_bead + knot.bead_count);
            std::vector<int> next(knot.next_bead, knot.next_bead + knot.bead_count);
            rebuild_bead_links();
            for (int b = 0; b < knot.bead_count; b++) {
                EXPECT_EQ(prev[b], knot.prev_bead[b]) << "bead " << b << " of " << knot.bead_count;
                EXPECT_EQ(next[b], knot.next_bead[b]) << "bead " << b << " of " << knot.bead_count;
            }
        }
    }
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(knot.bead_count, 11);
}

} // namespace
