// The CUBE records of lattice chains: the knot-component and engine writers and the native-section
// reader. Bit packing and checks are io/cube_record's; nothing here writes a bead before the whole
// section has been read and found sound.
#include "lattice/cube_sections.h"

#include <cmath>
#include <vector>

#include "core/output.h"
#include "io/byte_order.h"
#include "io/cube_record.h"
#include "io/knot_file_hooks.h"
#include "model/knot_arrays.h"

namespace {

IVec3 rounded(const Vec3& p) { return IVec3{round_to_int(p.x), round_to_int(p.y), round_to_int(p.z)}; }

bool code_or_complain(const IVec3& step, int* code) {
    *code = cube_step_code(step);
    if (*code >= 0) return true;
    std::fprintf(stderr, "bad increment (%d) (%d %d %d)\n", cube_bad_step_value(step), step.x, step.y, step.z);
    return false;
}

}  // namespace

// n = the component's bead count; the steps are the rounded differences of consecutive beads,
// the last one closing the ring back to the first bead.
int write_cube_component(FILE* file, int k) {
    if (k < 0 || k >= knot.component_count) return 0;
    const ComponentRecord& c = knot.component_table[k];
    const int n = c.last_bead - c.first_bead + 1;
    if (n < 1) return 0;
    write_cube_record_head(file, n, rounded(knot.bead_positions[c.first_bead]));
    CubeBitWriter bits(file);
    for (int i = 0; i < n; i++) {
        IVec3 a = rounded(knot.bead_positions[c.first_bead + i]);
        IVec3 b = rounded(knot.bead_positions[c.first_bead + (i + 1) % n]);
        int code;
        if (!code_or_complain(IVec3{b.x - a.x, b.y - a.y, b.z - a.z}, &code)) return 0;
        bits.code(code);
    }
    bits.finish();
    return 1;
}

// Knot coordinates: the first edge's start less the engine offset. An open chain is written like a
// closed one (its last vertex is not recorded).
int write_engine_cube_components(FILE* file, const ClkEngine* engine) {
    if (!engine) return 0;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        const IVec3 start = e ? e->start : IVec3{0, 0, 0};
        write_cube_record_head(file, c->edge_count,
                               IVec3{start.x - engine->offset.x, start.y - engine->offset.y, start.z - engine->offset.z});
        CubeBitWriter bits(file);
        for (int i = 0; i < c->edge_count && e; i++, e = e->next) {
            int code;
            if (!code_or_complain(e->increment, &code)) return 0;
            bits.code(code);
        }
        bits.finish();
    }
    return 1;
}

int read_cube_component(FILE* file) {
    if (knot.component_count < 1) {
        report_message("!CUBE section with no open component");
        return 0;
    }
    ComponentRecord& c = knot.component_table[knot.component_count - 1];
    const bool fresh = c.last_bead < c.first_bead && c.first_bead == knot.bead_count;
    const bool at_end = c.last_bead >= c.first_bead && c.last_bead == knot.bead_count - 1;
    if (!fresh && !at_end) {
        report_message("!CUBE section with no open component");
        return 0;
    }
    uint32_t length = 0, n = 0;
    if (!read_be_u32(&length, file) || !read_be_u32(&n, file)) {
        report_message("!CUBE section cut short");
        return 0;
    }
    if (!cube_record_sizes_sound(length, n)) return 0;
    if (static_cast<long long>(knot.bead_count) + n >= knot.bead_capacity) {
        report_message("!Too many beads.");
        return 0;
    }
    std::vector<Vec3> points(n);
    if (!read_cube_points(file, static_cast<int>(n), points.data())) {
        report_message("!bad data in CUBE section");
        return 0;
    }
    const int first = knot.bead_count;
    for (uint32_t i = 0; i < n; i++) knot.bead_positions[first + static_cast<int>(i)] = points[i];
    knot.bead_count = first + static_cast<int>(n);
    if (fresh) c.first_bead = first;
    c.last_bead = knot.bead_count - 1;
    rebuild_component_links(knot.component_count - 1);
    return 1;
}

void register_cube_sections() {
    OwnedSection section;
    section.tag = "CUBE";
    section.read = read_cube_component;
    section.write_component = write_cube_component;
    register_owned_section(section);
}
