// Test support: builds the current knot from lists of points, and runs streams over memory.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/vec.h"
#include "model/knot_arrays.h"

struct TestComponent {
    std::vector<Vec3> points;
    bool closed;
};

// Replaces the current knot (allocating room for at least 20000 beads, or all of its beads, and
// 1022 components).
inline void build_test_knot(const std::vector<TestComponent>& comps) {
    int beads = 20000, total = 0;
    for (const TestComponent& c : comps) total += static_cast<int>(c.points.size());
    if (total > beads) beads = total;
    if (knot.bead_capacity < beads) allocate_beads(beads, 1);
    if (knot.component_capacity < 1022) allocate_components(1022, 1);
    knot.bead_count = 0;
    knot.component_count = 0;
    knot.cluster_count = 0;
    set_knot_name(nullptr);  // a fresh knot has no name, whatever an earlier test loaded
    for (const TestComponent& c : comps) {
        ComponentRecord& r = knot.component_table[knot.component_count++];
        r.first_bead = knot.bead_count;
        for (const Vec3& p : c.points) knot.bead_positions[knot.bead_count++] = p;
        r.last_bead = knot.bead_count - 1;
        r.closed = c.closed ? 1 : 0;
        r.attributes = 0;  // a component hidden or selected by an earlier test is a fresh one here
        r.name[0] = '\0';
        r.cross_section[0] = '\0';
    }
    rebuild_bead_links();
}

// The bytes a writer produced: run fn on a stream, return everything it wrote.
template <typename Fn>
inline std::string capture_stream(Fn fn) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    fn(f);
    std::fclose(f);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

// A read stream over the given bytes (the string must outlive the stream).
inline FILE* stream_over(const std::string& bytes) {
    if (bytes.empty()) return fmemopen(const_cast<char*>(""), 0, "rb");
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}
