// Per-bead colour breakpoints: the records, the cbc command, the per-bead knot draw and the CBC1
// section reader and writer (registered with the native file's owner table; they work headless).
#include "render/colour/bead_colours.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "render/colour/colour.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/scene/render_modes.h"
#include "render/lighting/surface_effects.h"

// Keeps one record per bead for the bead itself and the cylinder that leaves it, with colour,
// opacity and radius held twice: as doubles for drawing and as bytes for the file. The cbc options
// turn their arguments into a bead range through getminmax and write both forms at once, while the
// section reader fills the bytes and lets setValues derive the doubles. Drawing reads the doubles
// and the section writer reads the bytes. Records are indexed by bead number, so cbcAlloc has to
// run after the knot grows and before anything indexes them.
std::vector<BeadColourRecord> bead_colour_records;
// The radius that byte 255 stands for, shared by beads and cylinders. Changing it without running
// setValues leaves the radius doubles out of step with their bytes.
float maxRadius = 0.5f;
// Gates the writing of the section. The setting options change the records whether it is on or
// off.
unsigned char cbc_mode = 0;
// Flipped by "cbc debug"; it makes setValues trace the values it derives, which happens when a
// section is read.
static unsigned char cbc_debug = 0;

void cbcAlloc() {
    // A negative capacity counts as 0 before the cast, which would otherwise make it a huge size.
    // The bead count wins when it is larger, so bead_count records exist whatever the capacity
    // says.
    size_t want = knot.bead_capacity > 0 ? static_cast<size_t>(knot.bead_capacity) : 0;
    if (static_cast<size_t>(knot.bead_count) > want) want = static_cast<size_t>(knot.bead_count);
    if (bead_colour_records.size() < want) bead_colour_records.resize(want);
}

// A radius byte k stands for maxRadius k / 255, the product taken in single precision.
static double radius_of_byte(unsigned char k) { return static_cast<float>(k * maxRadius) / 255.0; }

// Recomputes the doubles of records 0..n-1 from their bytes.
static void setValues(int n) {
    if (cbc_debug) std::printf("setValues!!! maxRadius is %f\n", static_cast<double>(maxRadius));
    // A count beyond the records is cut down, so the loop can't index past the vector.
    if (n > static_cast<int>(bead_colour_records.size())) n = static_cast<int>(bead_colour_records.size());
    for (int i = 0; i < n; i++) {
        BeadColourRecord& r = bead_colour_records[static_cast<size_t>(i)];
        for (int k = 0; k < 3; k++) {
            r.bead_colour[k] = r.bytes[CBC_BEAD_R + k] / 255.0;
            r.cyl_colour[k] = r.bytes[CBC_CYL_R + k] / 255.0;
        }
        r.bead_alpha = r.bytes[CBC_BEAD_R + 3] / 255.0;
        r.cyl_alpha = r.bytes[CBC_CYL_R + 3] / 255.0;
        r.bead_radius = radius_of_byte(r.bytes[CBC_BEAD_RADIUS]);
        r.cyl_radius = radius_of_byte(r.bytes[CBC_CYL_RADIUS]);
        if (cbc_debug) {
            std::printf("b%d: %f %f %f %f\n", i, r.bead_colour[0], r.bead_colour[1], r.bead_colour[2], r.bead_alpha);
            std::printf("c%d: %f %f %f %f\n", i, r.cyl_colour[0], r.cyl_colour[1], r.cyl_colour[2], r.cyl_alpha);
        }
    }
    if (cbc_debug) std::fflush(stdout);
}

// The count includes the option word and its value: 2 means the whole knot, 3 a single bead, 4
// either two bead numbers or "comp" and a component number. For "cbc brad 0.1 comp 0" the count is
// 4 and the range is component 0's first to last bead. With no beads the whole-knot range is
// 0..-1, which the callers' loops pass over.
int getminmax(int count, const char* word3, unsigned char type3, int int3, const char* word4, unsigned char type4,
              int int4, int* first, int* last) {
    bool int3_ok = (type3 & ARG_INT) != 0, int4_ok = (type4 & ARG_INT) != 0;
    if (count == 2) {
        *first = 0;
        *last = knot.bead_count - 1;
        return 1;
    }
    if (count == 3) {
        if (!int3_ok) return report_format("!expecting an integer, got `%s'", word3), 0;
        if (int3 < 0 || int3 >= knot.bead_count) return report_format("!bad value of %d for bead index", int3), 0;
        *first = *last = int3;
        return 1;
    }
    if (count == 4) {
        if (!int4_ok) return report_format("!expecting an integer, got `%s'", word4), 0;
        if (int3_ok) {
            // Only the low end of first and the high end of last are tested. That is enough
            // because callers loop upwards from first to last: a reversed pair such as 7 3 is
            // accepted and touches no bead.
            if (int3 < 0 || int4 >= knot.bead_count) {
                report_format("!at least one bad value of %d or %d for bead index", int3, int4);
                return 0;
            }
            *first = int3;
            *last = int4;
            return 1;
        }
        // The component's beads are taken as one unbroken run of indices from first_bead to
        // last_bead.
        if (std::strcmp(word3, "comp") == 0) {
            if (int4 < 0 || int4 >= knot.component_count)
                return report_format("!no component numbered `%d", int4), 0;
            *first = knot.component_table[int4].first_bead;
            *last = knot.component_table[int4].last_bead;
            return 1;
        }
        return report_format("!expecting an integer or `comp', got `%s'", word3), 0;
    }
    report_message("!too many arguments for a bead range");
    return 0;
}

// Records for every bead before drawing or writing, so a grown knot never reads past them.
static void ensure_records() {
    if (bead_colour_records.size() < static_cast<size_t>(knot.bead_count)) cbcAlloc();
}

// A record's cylinder runs from its own bead to next_bead, so the colour and radius of a cylinder
// belong to the bead it starts at.
void customBeadsCylsDraw() {
    ensure_records();
    for_each_segment([](int i, int) {
        int j = knot.next_bead[i];
        const BeadColourRecord& r = bead_colour_records[static_cast<size_t>(i)];
        set_blending_functions("sa", "msa", 2);
        set_material_alpha("cyl", r.cyl_alpha);
        set_material_colour("cyl", nullptr, 4, r.cyl_colour[0], r.cyl_colour[1], r.cyl_colour[2]);
        draw_cylinder_segment(r.cyl_radius, &knot.bead_positions[i], &knot.bead_positions[j]);
        set_material_alpha("bead", r.bead_alpha);
        set_material_colour("bead", nullptr, 4, r.bead_colour[0], r.bead_colour[1], r.bead_colour[2]);
        draw_cbc_bead(r.bead_radius, i);
    });
    // The last bead of an open component starts no segment, so the loop above doesn't reach it and
    // it is drawn here. A closed component is skipped because its last bead starts the segment
    // that closes the ring.
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& cr = knot.component_table[c];
        if (cr.closed) continue;
        const BeadColourRecord& r = bead_colour_records[static_cast<size_t>(cr.last_bead)];
        set_material_colour("bead", nullptr, 4, r.bead_colour[0], r.bead_colour[1], r.bead_colour[2]);
        draw_cbc_bead(r.bead_radius, cr.last_bead);
    }
}

// The section: "CBC1", L = 4 + 11 n, n entries of bead RGBA, cylinder RGBA, two radius bytes and
// a reserved byte, then maxRadius as a big-endian single. The reader checks L against the entry
// size and the bytes the section holds, refuses a maxRadius that is negative or not finite, and
// fails the load on a short read.
int handle_CBC1_section(FILE* stream) {
    // The tag has been consumed before this call, so the first bytes read are the length. Until
    // the radius has passed its test nothing stored is overwritten; a refused section can at most
    // have added default records.
    cbcAlloc();
    uint32_t L = 0;
    if (!read_be_u32(&L, stream)) return 0;
    // L covers the entries and the trailing radius but neither the tag nor itself: 3 entries give
    // 37. The test for L < 4 must come first, since the subtraction is unsigned: L = 0 would wrap
    // to 4294967292, a multiple of 11, and pass.
    if (L < 4 || (L - 4) % 11 != 0) {
        report_format("!CBC1 section: bad length %u", L);
        return 0;
    }
    size_t n = (L - 4) / 11;
    long here = std::ftell(stream);
    // Compares the claim with the bytes left before the buffer is allocated, so a corrupt length
    // can't ask for gigabytes. The position is put back for the reads that follow. On a stream
    // that can't seek the test is skipped and the short-read checks have to catch the shortage.
    if (here >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
        long end = std::ftell(stream);
        std::fseek(stream, here, SEEK_SET);
        if (end - here < static_cast<long>(L)) {
            report_format("!CBC1 section: %u entries do not fit the file", static_cast<unsigned>(n));
            return 0;
        }
    }
    std::vector<unsigned char> entries(n * 11);
    if (n > 0 && std::fread(entries.data(), 1, entries.size(), stream) != entries.size()) return 0;
    float radius = 0;
    if (!read_be_f32(&radius, stream)) return 0;
    if (!std::isfinite(radius) || radius < 0) {
        report_format("!CBC1 section: bad maxRadius %g", static_cast<double>(radius));
        return 0;
    }
    // Grows only: a section with fewer entries than there are records leaves the remaining records
    // as they were.
    if (bead_colour_records.size() < n) bead_colour_records.resize(n);
    for (size_t i = 0; i < n; i++) {
        unsigned char* b = bead_colour_records[i].bytes;
        const unsigned char* e = &entries[i * 11];
        // The file puts the bead's RGBA before the cylinder's, while the record's bytes hold the
        // cylinder first. Hence two copies of four bytes in place of one copy of the whole entry.
        std::memcpy(b + CBC_BEAD_R, e, 4);
        std::memcpy(b + CBC_CYL_R, e + 4, 4);
        b[CBC_BEAD_RADIUS] = e[8];
        b[CBC_CYL_RADIUS] = e[9];
        b[CBC_RESERVED] = e[10];
    }
    // Must be set before setValues, which scales the radius bytes by it; the other order would
    // size the loaded beads by the previous scale.
    maxRadius = radius;
    setValues(static_cast<int>(n));
    return 1;
}

int save_CBC1_section(FILE* stream) {
    // Having nothing to write counts as success, so a save with the mode off or with fewer than 3
    // beads goes on.
    if (!cbc_mode || knot.bead_count < 3) return 1;
    ensure_records();
    std::fwrite("CBC1", 1, 4, stream);
    // The length has to agree with what follows, 11 bytes per bead and 4 for maxRadius, or the
    // reader refuses the section: 100 beads give 1104.
    uint32_t L = 4 + 11 * static_cast<uint32_t>(knot.bead_count);
    write_be_u32(&L, stream);
    for (int i = 0; i < knot.bead_count; i++) {
        const unsigned char* b = bead_colour_records[static_cast<size_t>(i)].bytes;
        unsigned char e[11];
        std::memcpy(e, b + CBC_BEAD_R, 4);
        std::memcpy(e + 4, b + CBC_CYL_R, 4);
        e[8] = b[CBC_BEAD_RADIUS];
        e[9] = b[CBC_CYL_RADIUS];
        e[10] = b[CBC_RESERVED];
        std::fwrite(e, 1, 11, stream);
    }
    return write_be_f32(&maxRadius, stream) != EOF;
}

namespace {

// Lets cbc_command set the bead emission once per run of the program, on the first cbc command
// with graphics enabled.
bool emission_set = false;

// The ints, doubles and types arrays start at the option word, one place behind argv: types[1]
// describes argv[2], the value, and types[2] describes argv[3], the start of the range.
bool radius_option(const char* w, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types,
                   int argc) {
    if (!(types[1] & (ARG_INT | ARG_REAL))) return report_format("!`%s' is not a number!\n", argv[2]), false;
    double value = (types[1] & ARG_INT) ? ints[1] : doubles[1];
    // A file may set maxRadius 0: every radius is then 0, whatever byte is stored.
    int k = maxRadius > 0 ? round_to_int(value * 255 / maxRadius) : (value > 0 ? 255 : 0);
    // Clamping keeps the radius within 0..maxRadius: with maxRadius 0.5, a request for 0.8 gives
    // 408, is held to 255 and becomes 0.5.
    if (k < 0) k = 0;
    if (k > 255) k = 255;
    int first, last;
    if (!getminmax(argc, argv[3], types[2], ints[2], argv[4], types[3], ints[3], &first, &last)) return false;
    // The radius is taken back from the byte, not from the typed value, so the drawn size equals
    // what a reload would give. With maxRadius 0.5, 0.18 gives 91.8, is stored as 92 and becomes
    // about 0.1804.
    double radius = radius_of_byte(static_cast<unsigned char>(k));
    bool bead = w[0] == 'b';
    for (int i = first; i <= last; i++) {
        BeadColourRecord& r = bead_colour_records[static_cast<size_t>(i)];
        (bead ? r.bead_radius : r.cyl_radius) = radius;
        r.bytes[bead ? CBC_BEAD_RADIUS : CBC_CYL_RADIUS] = static_cast<unsigned char>(k);
    }
    return true;
}

// Checks the colour and the range before touching a record, so a refused command changes none. A
// plain number is turned away at the start, before the colour parser sees it.
bool colour_option(const char* w, char argv[][kWordSize], int* ints, unsigned char* types, int argc) {
    if (types[1] & (ARG_INT | ARG_REAL)) return report_format("`%s' is not a colour name", argv[2]), false;
    int R, G, B, A;
    if (!parse_colour_spec(argv[2], &R, &G, &B, &A, nullptr, nullptr, nullptr, nullptr, nullptr)) return false;
    int first, last;
    if (!getminmax(argc, argv[3], types[2], ints[2], argv[4], types[3], ints[3], &first, &last)) return false;
    unsigned char bytes[4] = {static_cast<unsigned char>(R & 255), static_cast<unsigned char>(G & 255),
                              static_cast<unsigned char>(B & 255), static_cast<unsigned char>(A & 255)};
    // The first letter is enough to tell bead from cylinder, because cbc_command passes only
    // "bcol" or "ccol" here.
    bool bead = w[0] == 'b';
    for (int i = first; i <= last; i++) {
        BeadColourRecord& r = bead_colour_records[static_cast<size_t>(i)];
        double* colour = bead ? r.bead_colour : r.cyl_colour;
        for (int k = 0; k < 3; k++) colour[k] = bytes[k] / 255.0;
        (bead ? r.bead_alpha : r.cyl_alpha) = bytes[3] / 255.0;
        std::memcpy(r.bytes + (bead ? CBC_BEAD_R : CBC_CYL_R), bytes, 4);
    }
    return true;
}

// Returns 1 on every path, even after a refused option; failures show only in the messages and in
// params.dirty staying as it was.
int cbc_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    if (!emission_set) {
        emission_set = true;
        set_material_colour("bead", "e", 5, 0, 0, 0);
    }
    // Must come before the option handlers: they index records up to the last bead without
    // checking the vector's size.
    cbcAlloc();
    if (argc < 1) return 1;
    const char* w = argv[1];
    bool done = false;
    if (!std::strcmp(w, "brad") || !std::strcmp(w, "crad")) {
        done = argc >= 2 && radius_option(w, argv, ints, doubles, types, argc);
    } else if (!std::strcmp(w, "bcol") || !std::strcmp(w, "ccol")) {
        done = argc >= 2 && colour_option(w, argv, ints, types, argc);
    } else if (!std::strcmp(w, "init")) {
        done = true;
    } else if (!std::strcmp(w, "on")) {
        cbc_mode = 1;
        done = true;
    } else if (!std::strcmp(w, "off")) {
        cbc_mode = 0;
        set_surfaces();
        done = true;
    } else if (!std::strcmp(w, "toggle")) {
        cbc_mode = !cbc_mode;
        if (!cbc_mode) set_surfaces();
        done = true;
    } else if (!std::strcmp(w, "colour")) {
        int R, G, B, A;
        double r, g, b, a;
        if (argc >= 2 && parse_colour_spec(argv[2], &R, &G, &B, &A, &r, &g, &b, &a, nullptr))
            print_format("%d %d %d %d   %f %f %f %f\n", R, G, B, A, r, g, b, a);
        done = true;
    } else if (!std::strcmp(w, "debug")) {
        cbc_debug = !cbc_debug;
        print_text(cbc_debug ? "debug is on\n" : "debug is off\n");
        done = true;
    } else {
        print_format("cbc: unknown option `%s'\n", w);
    }
    if (done) params.dirty = 1;
    return 1;
}

// Switches only the mode off. The records and maxRadius survive a reset, and the value is handed
// back unchanged.
uint64_t reset_cbc_mode(uint64_t value) {
    cbc_mode = 0;
    return value;
}

}  // namespace

namespace {
// The records and their radius scale as they were before a load: a file's CBC1 overwrites them.
struct KeptBeadColours : KeptSection {
    // Kept together with the radius scale, since the radius bytes mean nothing without the
    // maxRadius they were made for. put_back moves the records out, so a kept copy can be restored
    // only once.
    std::vector<BeadColourRecord> records;
    float max_radius = 0;
    void put_back() override {
        bead_colour_records = std::move(records);
        maxRadius = max_radius;
    }
};

std::unique_ptr<KeptSection> keep_bead_colours() {
    auto kept = std::make_unique<KeptBeadColours>();
    // A copy, not a move, because the live records stay in use while the load runs.
    kept->records = bead_colour_records;
    kept->max_radius = maxRadius;
    return kept;
}
}  // namespace

void register_bead_colour_commands() {
    register_command("cbc,CBC", cbc_command);
    register_reset_hook(reset_cbc_mode, "cbc");
    OwnedSection section;
    section.tag = "CBC1";
    section.read = handle_CBC1_section;
    section.write = save_CBC1_section;
    // The same condition as the early return in save_CBC1_section; the two have to stay in step,
    // or the section could be announced as active and then not written.
    section.active = [] { return cbc_mode != 0 && knot.bead_count >= 3; };
    section.keep = keep_bead_colours;
    register_owned_section(section);
}
