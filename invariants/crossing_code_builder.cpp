// Owns the code builder's own knot model (component records, positions, neighbour links), its
// crossing scratch and the point lists of the accumulating interface.
#include "invariants/crossing_code_builder.h"

#include <cstdio>

#include "invariants/crossing_engine.h"

namespace {

// Beads first_bead to last_bead inclusive are one component, a contiguous run in the bead arrays.
// An empty list gives last_bead one below first_bead, so loops over the run do nothing.
struct BuilderComponent {
    int first_bead, last_bead, closed;
};

// Scratch kept between calls so its storage is reused; each build overwrites the entries it needs.
std::vector<BuilderComponent> components;
std::vector<Vec3> positions, projected;
std::vector<double> depths;
std::vector<int> prev_bead, next_bead, first_beads, last_beads;
int bead_room = 0, component_room = 0;

CrossingSegments segments;
CrossingSearch search;
CrossingSet crossing_set;

std::vector<Vec3> current_list;
std::vector<std::vector<Vec3>> finished_lists;

// Room for the beads and components: 200 and 22 at first, then grown to the need.
void make_room(int beads, int comps) {
    if (bead_room == 0) {
        bead_room = 200;
        component_room = 22;
    }
    if (comps > component_room) {
        component_room = comps;
        std::printf("allocated %d components\n", component_room);
    }
    if (beads > bead_room) {
        bead_room = beads;
        std::printf("allocated %d beads\n", bead_room);
    }
    // The bead arrays get 20 entries beyond bead_room, so the first call sizes them to at least
    // 220. They are never shrunk, and a smaller later request leaves them alone.
    const size_t room = static_cast<size_t>(bead_room) + 20;
    if (positions.size() < room) {
        positions.resize(room);
        projected.resize(room);
        depths.resize(room);
        prev_bead.resize(room);
        next_bead.resize(room);
    }
}

}  // namespace

// Lays the lists end to end in one bead numbering and treats each as a closed loop. Lists of 3 and
// 4 points become beads 0 to 2 and 3 to 6, with next_bead[2] = 0 and prev_bead[3] = 6.
std::string gauss_code_from_point_lists(const std::vector<std::vector<Vec3>>& lists) {
    int beads = 0;
    for (const auto& l : lists) beads += static_cast<int>(l.size());
    const int comps = static_cast<int>(lists.size());
    make_room(beads, comps);

    components.clear();
    first_beads.clear();
    last_beads.clear();
    int b = 0;
    for (const auto& l : lists) {
        BuilderComponent c{b, b + static_cast<int>(l.size()) - 1, 1};
        for (const Vec3& p : l) positions[static_cast<size_t>(b++)] = p;
        for (int k = c.first_bead; k <= c.last_bead; k++) {
            next_bead[static_cast<size_t>(k)] = k == c.last_bead ? c.first_bead : k + 1;
            prev_bead[static_cast<size_t>(k)] = k == c.first_bead ? c.last_bead : k - 1;
        }
        components.push_back(c);
        first_beads.push_back(c.first_bead);
        last_beads.push_back(c.last_bead);
    }

    // Identity projection: each point's own x and y, its z decides over and under.
    segments.begin(beads);
    for (int k = 0; k < beads; k++) {
        const Vec3& p = positions[static_cast<size_t>(k)];
        set_vector(&projected[static_cast<size_t>(k)], p.x, p.y, 0.0);
        depths[static_cast<size_t>(k)] = p.z;
    }
    // A one-point component links to itself and would give a zero-length segment, so it adds none.
    for (int c = 0; c < comps; c++)
        for (int k = components[static_cast<size_t>(c)].first_bead; k <= components[static_cast<size_t>(c)].last_bead; k++)
            if (next_bead[static_cast<size_t>(k)] != k) segments.add(k, next_bead[static_cast<size_t>(k)], c);
    CrossingPairRule all;
    // The order matters: the records are built from the pairs in search, and the labels are put on
    // those records before the code is written from them.
    find_crossing_pairs(search, projected.data(), segments, all);
    build_crossing_records(crossing_set, search, [this_depths = depths.data()](int b) { return this_depths[b]; },
                           positions.data(), segments, beads);
    label_crossing_passages(crossing_set, first_beads.data(), last_beads.data(), comps);

    std::string code;
    append_gauss_code(code, crossing_set, first_beads.data(), last_beads.data(), comps);
    crossing_set.clear(beads);
    return code;
}

// Drops the finished components only; points of a component still being entered stay in
// current_list.
void code_builder_clear() { finished_lists.clear(); }

void code_builder_add_point(double x, double y, double z) { current_list.push_back(Vec3{x, y, z}); }

// The list is copied before it is cleared, so the next point starts a new component.
void code_builder_end_component() {
    finished_lists.push_back(current_list);
    current_list.clear();
}

// Points not yet closed off by code_builder_end_component are left out. The finished lists are
// kept, so more components can be added and the code asked for again.
std::string code_builder_code() { return gauss_code_from_point_lists(finished_lists); }
