// The native knot file writer: the header, the knot-wide sections, one group of sections per
// component, the sections after the components and the end mark, in that fixed order. Payloads are
// built in memory and written with one call each; the caller checks the stream when it closes it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_measures.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "model/tangle_holders.h"
#include "model/transform.h"
#include "io/native_file.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"

namespace {

// A section under construction: the tag, then (for upper-case pairs) the length and payload.
struct Section {
    // Bytes gather here until write() sends and clears them, so one Section can hold several
    // tagged sections in a row and be used again afterwards.
    std::string bytes;
    void u32(uint32_t v) {
        unsigned char b[4];
        encode_be_u32(b, v);
        bytes.append(reinterpret_cast<char*>(b), 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u16(uint16_t v) {
        unsigned char b[2];
        encode_be_u16(b, v);
        bytes.append(reinterpret_cast<char*>(b), 2);
    }
    // Narrows to single precision before encoding; f64 is the one that keeps the full double.
    void f32(double v) {
        unsigned char b[4];
        encode_be_f32(b, static_cast<float>(v));
        bytes.append(reinterpret_cast<char*>(b), 4);
    }
    void f64(double v) {
        unsigned char b[8];
        encode_be_f64(b, v);
        bytes.append(reinterpret_cast<char*>(b), 8);
    }
    // Keeps the low eight bits in two's complement: -50 goes out as 0xce and 125 as 0x7d.
    void i8(int v) { bytes.push_back(static_cast<char>(static_cast<uint8_t>(v & 0xff))); }
    // Copies exactly four characters and no terminator, so the argument must have at least four.
    void tag(const char* t) { bytes.append(t, 4); }
    void raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
    void write(FILE* f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        bytes.clear();
    }
};

void write_text_section(FILE* f, const char* tag, const char* text) {
    Section s;
    s.tag(tag);
    // The length leaves out the terminating zero, and so does the payload: a three-letter name
    // takes 4 + 4 + 3 = 11 bytes.
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    s.u32(n);
    s.raw(text, n);
    s.write(f);
}

void write_iden(FILE* f) {
    // Bead numbers are stored in 16 bits below, and this limit keeps them in range. A larger knot
    // loses only this section; the save itself goes on.
    if (knot.bead_count > 64000) {
        report_formatted_int("!too many beads (%d) to save clusters", knot.bead_count);
        return;
    }
    // A first pass counts the beads with a nonzero cluster, because the length goes out ahead of
    // the entries. Each entry takes 3 bytes (a 16-bit bead number and an 8-bit cluster) after the
    // 4-byte cluster count, so 5 such beads give 3 * 5 + 4 = 19. With no cluster array the section
    // holds just the count.
    int k = 0;
    if (knot.cluster_ids)
        for (int b = 0; b < knot.bead_count; b++) k += knot.cluster_ids[b] != 0;
    Section s;
    s.tag("IDEN");
    s.u32(static_cast<uint32_t>(3 * k + 4));
    s.u32(static_cast<uint32_t>(knot.cluster_count));
    if (knot.cluster_ids)
        for (int b = 0; b < knot.bead_count; b++) {
            if (knot.cluster_ids[b] == 0) continue;
            s.u16(static_cast<uint16_t>(b));
            s.i8(knot.cluster_ids[b]);
        }
    s.write(f);
}

void write_view_sections(FILE* f) {
    Section s;
    // The levels are cumulative: sview 2 writes VIEW and VSCL, and 3 adds TXYZ. Below 1 the buffer
    // stays empty and write() sends nothing.
    if (params.sview >= 1) {
        s.tag("VIEW");
        s.u32(sizeof view_matrix.m);
        s.raw(view_matrix.m, sizeof view_matrix.m);  // host byte order, as the format says
    }
    if (params.sview >= 2) {
        s.tag("VSCL");
        s.u32(4);
        s.f32(params.vscale);
    }
    if (params.sview >= 3) {
        s.tag("TXYZ");
        s.u32(12);
        s.f32(params.trx);
        s.f32(params.try_);
        s.f32(params.trz);
    }
    s.write(f);
}

void write_frac(FILE* f) {
    Section s;
    s.tag("FRAC");
    const KnotFraction& q = knot_fraction;
    // Both numbers must fit for the short form. 40000/3 therefore takes two 32-bit values, and the
    // length, 4 or 8, tells the two forms apart.
    if (q.numerator >= -32000 && q.numerator <= 32000 && q.denominator >= -32000 && q.denominator <= 32000) {
        s.u32(4);
        s.u16(static_cast<uint16_t>(static_cast<int16_t>(q.numerator)));
        s.u16(static_cast<uint16_t>(static_cast<int16_t>(q.denominator)));
    } else {
        s.u32(8);
        s.i32(q.numerator);
        s.i32(q.denominator);
    }
    s.write(f);
}

// LOCS: s = (largest extent of the component's box) / 64000; each coordinate as the 16-bit
// integer part of (p - lo) / s + 0.5. Beads that all coincide have s = 0 and all offsets 0.
void write_locs(Section* s, const ComponentRecord& c, int k) {
    Vec3 hi = knot.bead_positions[c.first_bead], lo = hi;
    component_bounding_box(&hi, &lo, k);
    // One scale serves all three axes, taken from the longest side, so no offset exceeds 64000 and
    // each fits in 16 bits.
    double extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
    double scale = extent / 64000.0;
    s->tag("LOCS");
    // Four floats (the scale and the low corner) make 16 bytes, and each bead adds 6. Counted from
    // last - first, which is one less than the number of beads, that gives 22: ten beads make 6 *
    // 9 + 22 = 76.
    s->u32(static_cast<uint32_t>(6 * (c.last_bead - c.first_bead) + 22));
    s->f32(scale);
    s->f32(lo.x);
    s->f32(lo.y);
    s->f32(lo.z);
    for (int b = c.first_bead; b <= c.last_bead; b++) {
        const Vec3& p = knot.bead_positions[b];
        for (int axis = 0; axis < 3; axis++) {
            // Adding 0.5 before the cast rounds to the nearest unit, as offsets from the low
            // corner are not negative. With an extent of 32 the scale is 0.0005, so a bead 1 above
            // the low corner is stored as 2000 and one at the far side as 64000. The test on scale
            // avoids dividing by zero.
            long u = scale > 0 ? static_cast<long>((p[axis] - lo[axis]) / scale + 0.5) : 0;
            s->u16(static_cast<uint16_t>(u & 0xffff));
        }
    }
}

// LOCC: the step scale per axis is 0.008 times the largest absolute step along it (so the largest
// step maps to 125); the first bead, then each step as signed bytes.
void write_locc(Section* s, const ComponentRecord& c) {
    const Vec3* p = knot.bead_positions;
    // For a closed component the step leaving the last bead counts towards the scale as well,
    // although the loop that writes the steps stops before it.
    int end = c.closed ? c.last_bead : c.last_bead - 1;
    Vec3 largest = {0, 0, 0};
    for (int i = c.first_bead; i <= end; i++) {
        const Vec3& q = p[knot.next_bead[i]];
        for (int axis = 0; axis < 3; axis++) largest[axis] = std::fmax(largest[axis], std::fabs(q[axis] - p[i][axis]));
    }
    double step[3];
    for (int axis = 0; axis < 3; axis++) step[axis] = 0.008 * largest[axis];
    s->tag("LOCC");
    // Six floats (three scales and the first bead) make 24 bytes, then 3 bytes for each step: ten
    // beads have nine steps, so 51.
    s->u32(static_cast<uint32_t>(3 * (c.last_bead - c.first_bead) + 24));
    for (double v : step) s->f32(v);
    s->f32(p[c.first_bead].x);
    s->f32(p[c.first_bead].y);
    s->f32(p[c.first_bead].z);
    for (int i = c.first_bead; i < c.last_bead; i++) {
        const Vec3& q = p[knot.next_bead[i]];
        for (int axis = 0; axis < 3; axis++) {
            // An axis along which nothing moves has scale 0; dividing by 1 instead stores 0 and
            // avoids 0/0.
            double divisor = step[axis] == 0 ? 1.0 : step[axis];
            // If the largest step along an axis is 2, its scale is 0.016 and a step of -0.8 is
            // stored as -50.
            s->i8(round_to_int((q[axis] - p[i][axis]) / divisor));
        }
    }
}

void write_loci(Section* s, const ComponentRecord& c) {
    s->tag("LOCI");
    s->u32(static_cast<uint32_t>(12 + 12 * (c.last_bead - c.first_bead)));
    int moved = 0;
    for (int b = c.first_bead; b <= c.last_bead; b++) {
        const Vec3& p = knot.bead_positions[b];
        int q[3] = {round_to_int(p.x), round_to_int(p.y), round_to_int(p.z)};
        double dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
        // Counts beads that rounding shifts by more than 0.01: one at (1.02, 0, 0) goes out as (1,
        // 0, 0) and is counted. The count only leads to a message; the rounded values are written
        // regardless.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.01) moved++;
        for (int v : q) s->i32(v);
    }
    if (moved) report_formatted_int("!some vertices (%d) had locations moved significantly", moved);
}

// The coordinate section of component k by `sformat`; false when the lattice record refuses it.
bool write_coordinates(FILE* f, int k) {
    const ComponentRecord& c = knot.component_table[k];
    Section s;
    // Room for the tag, the length and 24 bytes per bead, which is what LOCD, the widest layout,
    // needs.
    s.bytes.reserve(static_cast<size_t>(8 + 24 * (c.last_bead - c.first_bead + 1)));
    switch (params.sformat) {
        case 0: {
            s.tag("LOCF");
            s.u32(static_cast<uint32_t>(12 + 12 * (c.last_bead - c.first_bead)));
            size_t at = s.bytes.size();
            // The buffer gets its full size first, so the encoder can fill it in place. Nothing
            // may be appended while q points into it, since growth could move the storage.
            s.bytes.resize(at + 12 * static_cast<size_t>(c.last_bead - c.first_bead + 1));
            unsigned char* q = reinterpret_cast<unsigned char*>(&s.bytes[at]);
            for (int b = c.first_bead; b <= c.last_bead; b++) {
                const Vec3& p = knot.bead_positions[b];
                q = encode_be_f32(q, static_cast<float>(p.x));
                q = encode_be_f32(q, static_cast<float>(p.y));
                q = encode_be_f32(q, static_cast<float>(p.z));
            }
            break;
        }
        case 1: write_locs(&s, c, k); break;
        case 2: write_locc(&s, c); break;
        case 4: write_loci(&s, c); break;
        case 14: {
            s.tag("LOCD");
            s.u32(static_cast<uint32_t>(24 + 24 * (c.last_bead - c.first_bead)));
            size_t at = s.bytes.size();
            s.bytes.resize(at + 24 * static_cast<size_t>(c.last_bead - c.first_bead + 1));
            unsigned char* q = reinterpret_cast<unsigned char*>(&s.bytes[at]);
            for (int b = c.first_bead; b <= c.last_bead; b++) {
                const Vec3& p = knot.bead_positions[b];
                q = encode_be_f64(q, p.x);
                q = encode_be_f64(q, p.y);
                q = encode_be_f64(q, p.z);
            }
            break;
        }
        // The hook writes directly to the file, so this case returns without reaching the write at
        // the end. A missing hook or a refusal returns false, which makes write_native_knot_file
        // give up.
        case 21: {
            const OwnedSection* cube = owned_section("CUBE");
            if (!cube || !cube->write_component) {
                report_message("!no writer for lattice (CUBE) records");
                return false;
            }
            if (!cube->write_component(f, k)) {
                report_message("!bad increment seen!  this file format is for cubic lattice knots only");
                return false;
            }
            return true;
        }
        default: report_formatted_int("!bad value (%d) for save format", params.sformat); return true;
    }
    s.write(f);
    return true;
}

void write_owned(FILE* f, const char* tag) {
    // A tag with no registered writer is skipped silently, unlike CUBE in write_coordinates, where
    // a missing writer stops the save.
    const OwnedSection* o = owned_section(tag);
    if (o && o->write) o->write(f);
}

void write_owned_component(FILE* f, const char* tag, int k) {
    const OwnedSection* o = owned_section(tag);
    // The hook's result is not used here, so these sections cannot stop the save.
    if (o && o->write_component) o->write_component(f, k);
}

}  // namespace

// Returns 1 once the end mark is written and 0 when a component's coordinates are refused. By then
// the header and earlier sections have already gone to the stream, so a 0 leaves a partial file
// with no end mark.
int write_native_knot_file(FILE* f) {
    std::fwrite("Quixoran 1.0  \f\n", 1, 16, f);
    if (knot_name) write_text_section(f, "NAME", knot_name);
    write_owned(f, "META");
    write_owned(f, "DNAL");
    if (knot.cluster_count > 0) write_iden(f);
    write_view_sections(f);
    write_owned(f, "CBC1");
    Section s;
    if (params.itsave) {
        // Mixed-case tags such as this one carry no length; a bare 4-byte value follows.
        s.tag("Iter");
        s.u32(static_cast<uint32_t>(params.iteration));
    }
    if (params.svdate) {
        s.tag("Date");
        s.u32(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) & 0xffffffffu));
    }
    s.write(f);
    // A zero denominator means there is no fraction to save.
    if (knot_fraction.denominator != 0) write_frac(f);
    write_owned(f, "WORM");
    write_owned(f, "BLOK");

    // The lattice-integer format moves the knot onto the lattice first (bead 0 on a lattice point).
    if (params.sformat == 4 && knot.component_count > 0) translate_to_cubic_lattice();
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        s.tag("comp");
        s.tag("Attr");
        s.u32(c.closed ? 1 : 0);
        if (multi_valued_cylinders) {
            s.tag("Mcyl");
            s.f32(c.cylinder_radius);
        }
        if (params.scmode == 4 || params.ccmode == 4) {
            s.tag("COLR");
            s.u32(12);
            s.f32(c.red);
            s.f32(c.green);
            s.f32(c.blue);
        }
        // Must go out before the calls below, which write to the file themselves; bytes still held
        // in s would land after the name and coordinates. It also leaves s empty for the next
        // component.
        s.write(f);
        if (c.name[0]) write_text_section(f, "NAMC", c.name);
        if (!write_coordinates(f, k)) return 0;
        write_owned_component(f, "TRIA", k);
        write_owned_component(f, "ATGC", k);
    }
    write_owned(f, "CELT");
    if (save_rmasses) {
        s.tag("MASS");
        s.u32(static_cast<uint32_t>(4 * knot.bead_count));
        for (int b = 0; b < knot.bead_count; b++) s.f32(knot.bead_masses[b]);
    }
    if (tangle_holder_count > 0) {
        s.tag("THOL");
        s.u32(static_cast<uint32_t>(16 * tangle_holder_count));
        for (int h = 0; h < tangle_holder_count; h++) {
            const TangleHolder& t = tangle_holders[h];
            // The sign carries the direction: a reversed holder's bead 7 goes out as -7, with no
            // separate flag. Four 32-bit numbers per holder account for the 16 in the length.
            for (int v : t.beads) s.i32(t.reverse ? -v : v);
        }
    }
    s.write(f);
    std::fwrite("endf\n\n\n\n", 1, 8, f);
    return 1;
}
