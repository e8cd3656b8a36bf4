// The native knot file reader: reads one knot from a stream into the current knot, appending
// components and beads. It trusts nothing in the file: every length is checked against its
// section's layout, counts against the arrays, bead numbers against the beads read, and the first
// short read ends the read. It never frees or shrinks the knot; clearing, restoring and the
// knot-changed update are the caller's.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "model/tangle_holders.h"
#include "model/draw_mode.h"
#include "io/native_decode.h"
#include "io/native_file.h"
#include "model/knot_arrays.h"
#include "model/component_naming.h"
#include "model/view_matrix.h"

KnotFraction knot_fraction;
KnotFraction pending_fraction;
bool twist_seen = false;
int bead_index_offset = 0;

namespace {

// Owned sections may be large (colour data per bead, Celtic grids) but never more than this.
constexpr uint32_t kOwnedSectionLimit = 1u << 28;
constexpr int kBeadsPerChunk = 4096;
// Fixed-size coordinates are read in larger pieces, into a buffer on the heap: a read call per
// 4096 beads cost a tenth of a load of 10^5 beads, and 16384 beads of singles (192 KB) still
// stay in the cache between the read and the decode.
constexpr int kCoordinateBeadsPerRead = 16384;

// What one read knows beyond the knot itself.
struct ReadState {
    int open_component = -1;  // the component opened by this read's latest "comp"
    int iden_max_bead = -1;   // the largest bead number an IDEN entry named
    // Beads [checked_begin, checked_end) were found finite as they were decoded, while in cache,
    // so the load need not pass over them again.
    int checked_begin = 0, checked_end = 0;
    bool other_code_ran = false;  // a command line or another module's section, which may change any array
};
ReadState rs;
int comm_depth = 0;  // command lines of a file being run (they may load files themselves)

int end_of_data() {
    report_message("!end of data before end of file");
    knot.component_count = 0;
    knot.bead_count = 0;
    return 0;
}

bool read_exact(void* buf, size_t n, FILE* f) { return n == 0 || std::fread(buf, 1, n, f) == n; }

int bad_length(const char* tag, uint32_t length) {
    report_format("!%.4s section has a length (%u) that does not fit its layout", tag, length);
    return 0;
}

// A mass or colour that is not finite is refused as a bead position is: the knot is not loaded.
int numbers_out_of_range() {
    report_message("!file holds numbers out of range (nan, inf or beyond the largest double)");
    return 0;
}

int too_long(const char* tag, uint32_t length) {
    report_format("!%.4s section has a length (%u) above the limit of %ld bytes", tag, length, kUnknownSectionLimit);
    return 0;
}

// Per-component sections act on the component this read opened last, which must still be the
// knot's last component (a command line of the file may have changed the knot meanwhile).
ComponentRecord* open_component(const char* tag) {
    if (rs.open_component < 0 || rs.open_component != knot.component_count - 1) {
        report_format("!%.4s section with no open component", tag);
        return nullptr;
    }
    return &knot.component_table[rs.open_component];
}

// The open component can take beads at the end of the knot: it has none yet, or its beads end
// where the knot's do.
ComponentRecord* component_taking_beads(const char* tag) {
    ComponentRecord* c = open_component(tag);
    if (!c) return nullptr;
    bool fresh = c->last_bead < c->first_bead && c->first_bead == knot.bead_count;
    bool at_end = c->last_bead >= c->first_bead && c->last_bead == knot.bead_count - 1;
    if (!fresh && !at_end) {
        report_format("!%.4s section with no open component", tag);
        return nullptr;
    }
    return c;
}

int handle_comp() {
    params.locdirty = 1;
    if (knot.component_count >= knot.component_capacity - 1) {
        report_message("!too many components");
        return 0;
    }
    ComponentRecord& r = knot.component_table[knot.component_count];
    r.first_bead = knot.bead_count;
    r.last_bead = -1;
    r.closed = 1;
    r.attributes = 0;
    r.int_word = 0;
    r.name[0] = '\0';
    rs.open_component = knot.component_count;
    knot.component_count++;
    return 1;
}

enum class Coords { F, S, C, I, D };

// Bead sections: n beads in one of five encodings, appended to the open component.
// m beads of one fixed-size layout from q into out, one loop per layout (no test per bead);
// false when a decoded value is not finite. (The singles of LOCF, the default, have their own
// vectorised loop.) The test is made on the values while they are in
// registers: a second pass over the written beads would cost as much as the decode.
template <Coords Kind>
bool decode_chunk(const unsigned char* q, int64_t m, Vec3* out, float scale, const float* origin) {
    constexpr int bytes = Kind == Coords::D ? 24 : (Kind == Coords::S ? 6 : 12);
    bool finite = true;
    for (int64_t j = 0; j < m; j++, q += bytes) {
        Vec3 v;
        if constexpr (Kind == Coords::I)
            v = {static_cast<double>(static_cast<int32_t>(decode_be_u32(q))),
                 static_cast<double>(static_cast<int32_t>(decode_be_u32(q + 4))),
                 static_cast<double>(static_cast<int32_t>(decode_be_u32(q + 8)))};
        else if constexpr (Kind == Coords::D)
            v = {decode_be_f64(q), decode_be_f64(q + 8), decode_be_f64(q + 16)};
        else
            v = {origin[0] + static_cast<double>(scale) * decode_be_u16(q),
                 origin[1] + static_cast<double>(scale) * decode_be_u16(q + 2),
                 origin[2] + static_cast<double>(scale) * decode_be_u16(q + 4)};
        out[j] = v;
        // Without an early exit or a branch, so the loop stays one straight pass.
        finite &= std::isfinite(v.x) & std::isfinite(v.y) & std::isfinite(v.z);
    }
    return finite;
}

int handle_beads(FILE* f, const char* tag, Coords kind) {
    ComponentRecord* c = component_taking_beads(tag);
    if (!c) return 0;
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    int64_t n;
    switch (kind) {
        case Coords::F:
        case Coords::I:
            if (L % 12) return bad_length(tag, L);
            n = L / 12;
            break;
        case Coords::D:
            if (L % 24) return bad_length(tag, L);
            n = L / 24;
            break;
        case Coords::S:
            if (L < 16 || (L - 16) % 6) return bad_length(tag, L);
            n = (L - 16) / 6;
            break;
        default:
            if (L < 24 || (L - 21) % 3) return bad_length(tag, L);
            n = (L - 21) / 3;
            break;
    }
    unsigned char head[24];
    float scale = 0, origin[3] = {0, 0, 0};
    if (kind == Coords::S) {
        if (!read_exact(head, 16, f)) return end_of_data();
        scale = decode_be_f32(head);
        for (int i = 0; i < 3; i++) origin[i] = decode_be_f32(head + 4 + 4 * i);
    }
    int64_t sum = static_cast<int64_t>(knot.bead_count) + n;
    if (sum >= knot.bead_capacity) {
        report_formatted_int("!too many beads (%d)", sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
        return 0;
    }
    const int first = knot.bead_count;
    Vec3* pos = knot.bead_positions;
    bool finite = true;
    if (first < rs.checked_end) rs.checked_end = std::max(rs.checked_begin, first);  // about to be overwritten
    if (kind == Coords::C) {
        // Step scale, the first bead, then one signed byte triple per following bead.
        if (!read_exact(head, 24, f)) return end_of_data();
        float step[3];
        for (int i = 0; i < 3; i++) step[i] = decode_be_f32(head + 4 * i);
        Vec3 p = {decode_be_f32(head + 12), decode_be_f32(head + 16), decode_be_f32(head + 20)};
        pos[first] = p;
        unsigned char buf[3 * kBeadsPerChunk];
        for (int64_t k = 1; k < n;) {
            int64_t m = n - k < kBeadsPerChunk ? n - k : kBeadsPerChunk;
            if (!read_exact(buf, static_cast<size_t>(3 * m), f)) return end_of_data();
            for (int64_t j = 0; j < m; j++, k++) {
                const signed char* d = reinterpret_cast<const signed char*>(buf + 3 * j);
                p.x += step[0] * d[0];
                p.y += step[1] * d[1];
                p.z += step[2] * d[2];
                pos[first + k] = p;
            }
            finite = finite && bead_positions_finite(pos + first + k - m, static_cast<int>(m));
        }
        finite = finite && bead_positions_finite(pos + first, 1);
    } else {
        const int bytes = kind == Coords::D ? 24 : (kind == Coords::S ? 6 : 12);
        // Sized to the section, not cleared: every byte decoded is read first.
        const int64_t room = n < kCoordinateBeadsPerRead ? n : kCoordinateBeadsPerRead;
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<size_t>(bytes * room + 1)]);
        unsigned char* const buf = buffer.get();
        for (int64_t k = 0; k < n;) {
            const int64_t m = n - k < room ? n - k : room;
            if (!read_exact(buf, static_cast<size_t>(bytes * m), f)) return end_of_data();
            Vec3* out = pos + first + k;
            bool chunk_finite;
            switch (kind) {
                case Coords::F: chunk_finite = decode_be_f32_to_doubles(buf, static_cast<size_t>(3 * m), &out->x); break;
                case Coords::I: chunk_finite = decode_chunk<Coords::I>(buf, m, out, scale, origin); break;
                case Coords::D: chunk_finite = decode_chunk<Coords::D>(buf, m, out, scale, origin); break;
                default: chunk_finite = decode_chunk<Coords::S>(buf, m, out, scale, origin); break;
            }
            finite = finite && chunk_finite;
            k += m;
        }
    }
    knot.bead_count = static_cast<int>(sum);
    // The checked range grows only by whole sections that follow it.
    if (finite && rs.checked_end == rs.checked_begin) rs.checked_begin = rs.checked_end = first;
    if (finite && rs.checked_end == first) rs.checked_end = knot.bead_count;
    c->last_bead = knot.bead_count - 1;
    if (c->last_bead >= c->first_bead) rebuild_component_links(rs.open_component);
    return 1;
}

int handle_attr(FILE* f) {
    ComponentRecord* c = open_component("Attr");
    if (!c) return 0;
    uint32_t v;
    if (!read_be_u32(&v, f)) return end_of_data();
    c->closed = static_cast<int>(v & 1);
    return 1;
}

int handle_mcyl(FILE* f) {
    ComponentRecord* c = open_component("Mcyl");
    if (!c) return 0;
    float r;
    if (!read_be_f32(&r, f)) return end_of_data();
    c->cylinder_radius = r;
    return 1;
}

int handle_twst(FILE* f) {
    float t;
    if (!read_be_f32(&t, f)) return end_of_data();
    twist_seen = true;
    if (knot.component_count < 1) {
        report_message("!bad value for number of components in  handle_Twst_section ()");
        return 0;
    }
    ComponentRecord* c = open_component("Twst");
    if (!c) return 0;
    c->twist = t;
    return 1;
}

int handle_colr(FILE* f) {
    ComponentRecord* c = open_component("COLR");
    if (!c) return 0;
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L != 12) {
        report_message("!COLR section wrong size");
        return 0;
    }
    float rgb[3];
    if (!read_be_f32x3(rgb, f)) return end_of_data();
    if (!std::isfinite(rgb[0]) || !std::isfinite(rgb[1]) || !std::isfinite(rgb[2])) return numbers_out_of_range();
    c->red = rgb[0];
    c->green = rgb[1];
    c->blue = rgb[2];
    if (knot_drawing_mode & 1) params.scmode = 4;
    if (knot_drawing_mode & 2) params.ccmode = 4;
    return 1;
}

// A free-text section: its length, capped, and its bytes.
bool read_text_section(FILE* f, const char* tag, std::string* text, int* status) {
    uint32_t L;
    if (!read_be_u32(&L, f)) {
        *status = end_of_data();
        return false;
    }
    if (L > kUnknownSectionLimit) {
        *status = too_long(tag, L);
        return false;
    }
    text->assign(L, '\0');
    if (!read_exact(&(*text)[0], L, f)) {
        *status = end_of_data();
        return false;
    }
    text->resize(std::strlen(text->c_str()));
    return true;
}

int handle_namc(FILE* f) {
    ComponentRecord* c = open_component("NAMC");
    if (!c) return 0;
    std::string name;
    int status = 0;
    if (!read_text_section(f, "NAMC", &name, &status)) return status;
    if (name.size() <= static_cast<size_t>(kMaxComponentNameLength)) std::memcpy(c->name, name.c_str(), name.size() + 1);
    return 1;
}

int handle_name(FILE* f) {
    std::string name;
    int status = 0;
    if (!read_text_section(f, "NAME", &name, &status)) return status;
    set_knot_name(name.c_str());
    return 1;
}

int handle_iden(FILE* f) {
    uint32_t L, count;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L < 4 || (L - 4) % 3) return bad_length("IDEN", L);
    if (!read_be_u32(&count, f)) return end_of_data();
    int clusters = static_cast<int>(count);
    if (clusters < 0 || clusters > 1000000) {
        report_formatted_int("!absurd value of %d found for number of clusters", clusters);
        return 0;
    }
    knot.cluster_count = clusters;
    if (!knot.cluster_ids && !allocate_cluster_array()) {
        report_message("!skipping IDEN section");
        skip_bytes(f, static_cast<long>(L - 4));
        return 1;
    }
    uint32_t entries = (L - 4) / 3;
    unsigned char buf[3 * kBeadsPerChunk];
    for (uint32_t k = 0; k < entries;) {
        uint32_t m = entries - k < kBeadsPerChunk ? entries - k : kBeadsPerChunk;
        if (!read_exact(buf, 3 * m, f)) return end_of_data();
        for (uint32_t j = 0; j < m; j++, k++) {
            int bead = decode_be_u16(buf + 3 * j) + bead_index_offset;
            if (bead >= knot.bead_capacity) {
                report_format("offset (%d) greater than maximum allowed (%d)\n", bead, knot.bead_capacity - 1);
                return 0;
            }
            knot.cluster_ids[bead] = static_cast<int8_t>(buf[3 * j + 2]);
            if (bead > rs.iden_max_bead) rs.iden_max_bead = bead;
        }
    }
    return 1;
}

int handle_view(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) {
        report_message("!Read error.");
        return 0;
    }
    if (L != sizeof view_matrix.m) {
        report_message("!VIEW section wrong size");
        return 0;
    }
    double m[16];
    if (!read_exact(m, sizeof m, f)) {
        report_message("!Read error.");
        return 0;
    }
    std::memcpy(view_matrix.m, m, sizeof m);
    return 1;
}

int handle_vscl(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L != 4) {
        report_message("!VSCL section wrong size");
        return 0;
    }
    float s;
    if (!read_be_f32(&s, f)) return end_of_data();
    params.vscale = s;
    return 1;
}

int handle_txyz(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L != 12) {
        report_message("!TXYZ section wrong size");
        return 0;
    }
    float t[3];
    if (!read_be_f32x3(t, f)) return end_of_data();
    params.trx = t[0];
    params.try_ = t[1];
    params.trz = t[2];
    return 1;
}

int handle_iter(FILE* f) {
    uint32_t v;
    if (!read_be_u32(&v, f)) return end_of_data();
    knot_load_state.pending_iteration = static_cast<int>(v);
    return 1;
}

int handle_date(FILE* f) {
    uint32_t v;
    if (!read_be_u32(&v, f)) return end_of_data();
    return 1;
}

int handle_frac(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L == 4) {
        uint16_t p, q;
        if (!read_be_u16(&p, f) || !read_be_u16(&q, f)) return end_of_data();
        pending_fraction.numerator = static_cast<int16_t>(p);
        pending_fraction.denominator = static_cast<int16_t>(q);
    } else if (L == 8) {
        uint32_t p, q;
        if (!read_be_u32(&p, f) || !read_be_u32(&q, f)) return end_of_data();
        pending_fraction.numerator = static_cast<int32_t>(p);
        pending_fraction.denominator = static_cast<int32_t>(q);
    } else {
        report_formatted_int("!unknown size of %d for FRAC chunk", static_cast<int>(L));
        return 0;
    }
    return 1;
}

// One mass per bead of this file (the beads after the offset when combining).
int handle_mass(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    int64_t beads = static_cast<int64_t>(knot.bead_count) - bead_index_offset;
    if (L % 4 || static_cast<int64_t>(L / 4) != beads || beads < 0) {
        report_message("!invalid data in MASS section");
        return 0;
    }
    unsigned char buf[4 * kBeadsPerChunk];
    int64_t negative = 0;
    for (int64_t k = 0; k < beads;) {
        int64_t m = beads - k < kBeadsPerChunk ? beads - k : kBeadsPerChunk;
        if (!read_exact(buf, static_cast<size_t>(4 * m), f)) return end_of_data();
        bool finite = true;
        for (int64_t j = 0; j < m; j++, k++) {
            float mass = decode_be_f32(buf + 4 * j);
            finite = finite && std::isfinite(mass);
            // A negative r-mass moves its bead against the force, so that the relaxation climbs
            // without end (the rmass command refuses one): the file's loads as the nearest value
            // the command takes, 0, which pins the bead where the file put it.
            if (mass < 0) {
                mass = 0;
                negative++;
            }
            knot.bead_masses[bead_index_offset + k] = mass;
        }
        if (!finite) return numbers_out_of_range();
    }
    if (negative > 0)
        report_formatted_int("!warning: %d negative r-masses read as 0 (their beads pinned)", static_cast<int>(negative));
    knot_load_state.masses_are_default = 0;
    return 1;
}

int handle_thol(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L <= 15) {
        report_message("!non-positive number of tangle holders");
        return 0;
    }
    if (L % 16) return bad_length("THOL", L);
    int64_t h = L / 16;
    int64_t total = tangle_holder_count + h;
    if (total > tangle_holder_capacity) {
        print_format("\n *** too many (%lld) tangle holders\n\n", static_cast<long long>(total));
        skip_bytes(f, static_cast<long>(L));
        return 1;
    }
    std::vector<TangleHolder> read(static_cast<size_t>(h));
    for (TangleHolder& t : read) {
        unsigned char buf[16];
        if (!read_exact(buf, 16, f)) return end_of_data();
        t = TangleHolder{};
        t.reverse = 0;
        t.mass = 1.0;
        t.computed = 0;
        for (int i = 0; i < 4; i++) {
            int64_t v = static_cast<int32_t>(decode_be_u32(buf + 4 * i));
            if (v < 0) {
                t.reverse = 1;
                v = -v;
            }
            v += bead_index_offset;
            if (v >= knot.bead_count) {
                report_format("!tangle holder bead number (%lld) beyond the bead count (%d)", static_cast<long long>(v),
                              knot.bead_count);
                return 0;
            }
            t.beads[i] = static_cast<int>(v);
        }
    }
    for (int64_t k = 0; k < h; k++) tangle_holders[tangle_holder_count + k] = read[static_cast<size_t>(k)];
    tangle_holder_count = static_cast<int>(total);
    return 1;
}

// The file's command line runs at once, in secure mode. A command line run this way may load
// another file; that file's own command lines are not run, so files cannot chain each other.
int handle_comm(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    if (L > static_cast<uint32_t>(kCommandSectionLimit)) {
        report_message("!Command line too long in COMM section.");
        return 0;
    }
    char line[kCommandSectionLimit + 1];
    if (!read_exact(line, L, f)) {
        report_message("!Read error.");
        return 0;
    }
    line[L] = '\0';
    // Only printable text is run: control bytes and bytes outside ASCII are refused.
    for (uint32_t i = 0; i < L; i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 32 && c != '\t') || c >= 127) {
            report_message("!COMM section holds characters that are not text");
            return 0;
        }
    }
    if (comm_depth > 0) {
        report_message("!command line of a file loaded by a file's command line not run");
        return 1;
    }
    ReadState saved_state = rs;
    KnotFraction saved_fraction = pending_fraction;
    bool saved_twist = twist_seen;
    int saved_offset = bead_index_offset;
    // Nor can it end the program: not by exit or stop, not by making a complaint fatal.
    int saved_result = command_result;
    // The line sees the knot as read so far: a component still waiting for its beads is no part
    // of it (every command takes a component to hold beads). It is opened again after the line,
    // at the end of the knot the line left.
    const int waiting = rs.open_component;
    const bool hide_waiting = waiting >= 0 && waiting == knot.component_count - 1 &&
                              knot.component_table[waiting].last_bead < knot.component_table[waiting].first_bead;
    ComponentRecord held{};
    if (hide_waiting) {
        held = knot.component_table[waiting];
        knot.component_count--;
    }
    {
        ClosedWorldScope closed;
        comm_depth++;
        execute_command_line(static_cast<const char*>(line));
        comm_depth--;
    }
    command_result = saved_result;
    rs = saved_state;
    pending_fraction = saved_fraction;
    twist_seen = saved_twist;
    bead_index_offset = saved_offset;
    if (hide_waiting) {
        // The line may have filled the slot the waiting component left: the table grows, so a
        // sound file still loads.
        if (!ensure_knot_capacity(knot.bead_count, knot.component_count + 1)) {
            rs.open_component = -1;
            return 0;
        }
        held.first_bead = knot.bead_count;
        held.last_bead = -1;
        knot.component_table[knot.component_count] = held;
        rs.open_component = knot.component_count;
        knot.component_count++;
    }
    return 1;
}

// The four characters must be letters or digits; the framing follows the letter case.
int skip_unknown_section(FILE* f, const char* tag) {
    for (int i = 0; i < 4; i++) {
        if (!std::isalnum(static_cast<unsigned char>(tag[i]))) {
            report_message("!found non-alphanumeric character in section name!");
            return 0;
        }
    }
    char name[5] = {tag[0], tag[1], tag[2], tag[3], 0};
    if (params.Debug) print_formatted_string("found `%s' section, skipping\n", name);
    if (!std::isupper(static_cast<unsigned char>(tag[0]))) return 1;
    uint32_t v;
    if (!read_be_u32(&v, f)) return end_of_data();
    if (!std::isupper(static_cast<unsigned char>(tag[1]))) {
        if (params.Debug) print_formatted_int("Reading data (int) %d\n", static_cast<int>(v));
        return 1;
    }
    int L = static_cast<int>(v);
    if (params.Debug) print_formatted_int("Skipping %d bytes.\n", L);
    if (L < 0 || L > kUnknownSectionLimit) {
        report_formatted_int("Unknown section has anomolous length of %d bytes.", L);
        return 0;
    }
    skip_bytes(f, L);
    return 1;
}

// A section of another subsystem: read whole (a WORM's payload is 12 bytes longer than its length
// word says) and handed to its owner on a stream of its own, so the owner sees the length word
// and the payload and nothing beyond.
int handle_owned_section(FILE* f, const OwnedSection& owner) {
    const bool per_component = !std::strcmp(owner.tag, "TRIA") || !std::strcmp(owner.tag, "ATGC") ||
                               !std::strcmp(owner.tag, "CUBE");
    const bool cube = !std::strcmp(owner.tag, "CUBE");
    const bool worm = !std::strcmp(owner.tag, "WORM");
    ComponentRecord* c = nullptr;
    if (per_component && owner.read) {
        c = cube ? component_taking_beads(owner.tag) : open_component(owner.tag);
        if (!c) return 0;
    }
    uint32_t L;
    if (!read_be_u32(&L, f)) return end_of_data();
    uint64_t payload = L;
    if (worm) {
        if (L < 4 || (L - 4) % 16) return bad_length("WORM", L);
        payload = static_cast<uint64_t>(L) + 12;
    }
    if (!owner.read) {
        if (!worm && L > kUnknownSectionLimit) {
            report_formatted_int("Unknown section has anomolous length of %d bytes.", static_cast<int>(L));
            return 0;
        }
        if (params.Debug) print_formatted_string("found `%s' section, skipping\n", owner.tag);
        skip_bytes(f, static_cast<long>(payload));
        return 1;
    }
    if (payload > kOwnedSectionLimit) return too_long(owner.tag, L);
    // Grow with what arrives, so a length word alone cannot make us reserve memory.
    std::vector<unsigned char> section(4);
    encode_be_u32(section.data(), L);
    unsigned char chunk[1 << 16];
    for (uint64_t done = 0; done < payload;) {
        size_t m = payload - done < sizeof chunk ? static_cast<size_t>(payload - done) : sizeof chunk;
        if (!read_exact(chunk, m, f)) return end_of_data();
        section.insert(section.end(), chunk, chunk + m);
        done += m;
    }
    FILE* own = fmemopen(section.data(), section.size(), "rb");
    if (!own) {
        report_message("!Read error.");
        return 0;
    }
    const int beads_before = knot.bead_count;
    int ok = owner.read(own);
    std::fclose(own);
    if (!ok) return 0;
    if (cube) {
        // The lattice walk appended its beads to the open component.
        if (knot.bead_count < beads_before || knot.bead_count > knot.bead_capacity ||
            rs.open_component != knot.component_count - 1) {
            report_message("!CUBE section left the knot inconsistent");
            return 0;
        }
        c = &knot.component_table[rs.open_component];
        c->last_bead = knot.bead_count - 1;
        if (c->last_bead >= c->first_bead) rebuild_component_links(rs.open_component);
    }
    return 1;
}

bool tag_is(const char* tag, const char* name) { return std::memcmp(tag, name, 4) == 0; }

}  // namespace

void reset_native_read_state() {
    twist_seen = false;
    pending_fraction.denominator = 0;
    reset_owned_section("TRIA");
    reset_owned_section("ATGC");
    set_knot_name(nullptr);
    meta_clear();
    knot_load_state.pending_iteration = 0;
}

void beads_checked_by_native_read(int* begin, int* end) {
    *begin = rs.checked_begin;
    *end = rs.checked_end;
}

bool native_read_ran_other_code() { return rs.other_code_ran; }

int read_native_knot_file(FILE* f) {
    ClosedWorldSet command_lines;  // the file's command lines share one budget
    int c;
    while ((c = getc_unlocked(f)) != 0x0C)
        if (c == EOF) return 0;
    getc_unlocked(f);
    twist_seen = false;
    meta_clear();
    rs = ReadState();

    char tag[4];
    while (true) {
        if (!read_exact(tag, 4, f)) return end_of_data();
        int ok;
        if (tag_is(tag, "endf")) {
            if (rs.iden_max_bead >= knot.bead_count) {
                report_format("!cluster bead number (%d) beyond the bead count (%d)", rs.iden_max_bead,
                              knot.bead_count);
                return 0;
            }
            return 1;
        } else if (tag_is(tag, "comp")) ok = handle_comp();
        else if (tag_is(tag, "LOCF")) ok = handle_beads(f, "LOCF", Coords::F);
        else if (tag_is(tag, "LOCD")) ok = handle_beads(f, "LOCD", Coords::D);
        else if (tag_is(tag, "LOCS")) ok = handle_beads(f, "LOCS", Coords::S);
        else if (tag_is(tag, "LOCC")) ok = handle_beads(f, "LOCC", Coords::C);
        else if (tag_is(tag, "LOCI")) ok = handle_beads(f, "LOCI", Coords::I);
        else if (tag_is(tag, "Attr")) ok = handle_attr(f);
        else if (tag_is(tag, "Mcyl")) ok = handle_mcyl(f);
        else if (tag_is(tag, "Twst")) ok = handle_twst(f);
        else if (tag_is(tag, "COLR")) ok = handle_colr(f);
        else if (tag_is(tag, "NAMC")) ok = handle_namc(f);
        else if (tag_is(tag, "NAME")) ok = handle_name(f);
        else if (tag_is(tag, "IDEN")) ok = handle_iden(f);
        else if (tag_is(tag, "VIEW")) ok = handle_view(f);
        else if (tag_is(tag, "VSCL")) ok = handle_vscl(f);
        else if (tag_is(tag, "TXYZ")) ok = handle_txyz(f);
        else if (tag_is(tag, "Iter")) ok = handle_iter(f);
        else if (tag_is(tag, "Date")) ok = handle_date(f);
        else if (tag_is(tag, "FRAC")) ok = handle_frac(f);
        else if (tag_is(tag, "MASS")) ok = handle_mass(f);
        else if (tag_is(tag, "THOL")) ok = handle_thol(f);
        else if (tag_is(tag, "COMM")) {
            ok = handle_comm(f);
            rs.checked_begin = rs.checked_end = 0;
            rs.other_code_ran = true;
        } else if (const OwnedSection* owner = owned_section(std::string(tag, 4).c_str())) {
            ok = handle_owned_section(f, *owner);
            rs.checked_begin = rs.checked_end = 0;
            rs.other_code_ran = true;
        } else {
            if (params.Debug) std::fprintf(stderr, "\nunknown Section -->%.4s<--\n", tag);
            ok = skip_unknown_section(f, tag);
        }
        if (!ok) return 0;
    }
}
