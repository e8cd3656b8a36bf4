// Owns the looping model's two file formats: the DNAL section of the native knot file (points,
// directions, loop type and lengths, big-endian 32-bit floats) and the AFM height grid read as one
// component. Neither reader allocates from a size the file gives unchecked.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/vec.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/world.h"

namespace {
// Payload bytes after the length word: eight vectors of three 4-byte floats (96) and two target
// lengths (8) make 104, the configuration word makes 108, and five more floats make 128. The
// reader tells the layouts apart by this number alone, so a change of fields needs a new length.
constexpr uint32_t kLengthShort = 104, kLengthTyped = 108, kLengthFull = 128;
// Grids above this many points are refused: far beyond any AFM scan and any bead array.
constexpr long long kMaxAfmPoints = 64LL * 1024 * 1024;

// This order is the file order, since writer and reader both walk i from 0 to 7. The direction of
// point i sits at i + 4, which the verbose printout relies on.
Vec3* point_field(int i) {
    DnaLoopState& s = dna_loop;
    Vec3* fields[8] = {&s.t0, &s.u0, &s.v0, &s.w0, &s.dir_t, &s.dir_u, &s.dir_v, &s.dir_w};
    return fields[i];
}

bool dnal_active() { return dna_loop_solution_found == 1; }

// Leaves the file position where it was. A stream that cannot be measured gives -1, which the
// reader takes as "unknown" and skips its size check.
long remaining_bytes(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end - here;
}
}  // namespace

int write_dnal_section(FILE* f) {
    DnaLoopState& s = dna_loop;
    const int level = dna_search_settings.save_level;
    // Any save level other than 1 or 2 writes the 108-byte layout, without the measures and the
    // radius.
    const bool full = level == 1 || level == 2;
    std::fputs("DNAL", f);
    uint32_t length = full ? kLengthFull : kLengthTyped;
    int r = write_be_u32(&length, f);
    if (full) {
        // Only the low two bits hold the loop type, so pre, post and junction bits do not matter
        // here. Everything that is not inverse takes the direct measures, and the reader sorts
        // them back by the same test.
        const bool inverse = (dna_loop_configuration & 3) == kLoopInverse;
        double five[5] = {inverse ? s.acni : s.acnd, inverse ? s.swi : s.swd, inverse ? s.len0i : s.len0d,
                          inverse ? s.len1i : s.len1d, utility_sphere_radius};
        for (double v : five) r = write_be_double_f32(&v, f);
    }
    uint32_t word = static_cast<uint32_t>(dna_loop_configuration);
    r = write_be_u32(&word, f);
    for (int i = 0; i < 8; i++) r = write_be_vec3_f32(point_field(i), f);
    r = write_be_double_f32(&dna_params.length0, f);
    r = write_be_double_f32(&dna_params.length1, f);
    return r;
}

int read_dnal_section(FILE* f) {
    DnaLoopState& s = dna_loop;
    // Cleared before anything can fail: a refused section, or the 104-byte layout that carries no
    // word, ends with type 0, printed as "unknown".
    dna_loop_configuration = 0;
    const double old_radius = utility_sphere_radius;
    uint32_t length = 0;
    if (!read_be_u32(&length, f)) {
        report_message("!DNAL section too short");
        return 0;
    }
    long left = remaining_bytes(f);
    // Compared right after the length word is read, because the length does not count itself or
    // the tag.
    if (left >= 0 && static_cast<long long>(length) > left) {
        report_format("!DNAL section of length %u runs past the end of the file", length);
        return 0;
    }
    if (length != kLengthShort && length != kLengthTyped && length != kLengthFull) {
        print_format("Don't know how to handle DNAL section of length %d.\n", static_cast<int>(length));
        // An unknown layout is stepped over and reported as success, so that the sections behind
        // it can still be read.
        skip_bytes(f, static_cast<long>(length));
        return 1;
    }
    // All fields go into locals first. A truncated or non-finite section therefore leaves the
    // points, radius and target lengths as they were; only the configuration word is already zero.
    double four[4] = {0, 0, 0, 0};
    double radius = 0;
    uint32_t word = 0;
    bool ok = true;
    if (length == kLengthFull) {
        // The read stands left of && so that it runs even after an earlier failure; swapped, the
        // remaining reads would be skipped.
        for (double& v : four) ok = read_be_double_f32(&v, f) && ok;
        ok = read_be_double_f32(&radius, f) && ok;
    }
    if (length != kLengthShort) ok = read_be_u32(&word, f) && ok;
    Vec3 read[8];
    for (Vec3& v : read) ok = read_be_vec3_f32(&v, f) && ok;
    double l0 = 0, l1 = 0;
    ok = read_be_double_f32(&l0, f) && ok;
    ok = read_be_double_f32(&l1, f) && ok;
    if (!ok) {
        report_message("!DNAL section too short");
        return 0;
    }
    // A loop that cannot be drawn or measured is left out; the file read goes on.
    bool finite = std::isfinite(radius) && std::isfinite(l0) && std::isfinite(l1);
    for (double v : four) finite = finite && std::isfinite(v);
    for (const Vec3& v : read) finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    if (!finite) {
        report_message("!DNAL section holds numbers out of range (nan, inf or beyond the largest double), skipped");
        // The whole payload has been consumed by now, so returning 1 leaves the stream at the end
        // of this section.
        return 1;
    }
    if (length == kLengthFull) {
        // Printed only once the section is known to be whole and finite.
        if (params.verbose)
            print_format("ACN = %f, swrithe = %f, len0 = %f, len1 = %f\n", four[0], four[1], four[2], four[3]);
        // A zero or negative radius in the file keeps the current one.
        if (radius > 0) utility_sphere_radius = radius;
        if (utility_sphere_radius != old_radius) {
            if (dna_loop_hooks.redisplay) dna_loop_hooks.redisplay();
            if (params.verbose) print_format("Changing radius of utility sphere to %f.\n", utility_sphere_radius);
        }
    }
    if (length != kLengthShort) {
        dna_loop_configuration = static_cast<int>(word);
        // A word of 6 (inverse 2 plus pre 4) still masks to 2 and fills the inverse set. With the
        // 108-byte layout the four values are zeros, so the measures of that type are cleared.
        if ((word & 3) == kLoopInverse) {
            s.acni = four[0]; s.swi = four[1]; s.len0i = four[2]; s.len1i = four[3];
        } else {
            s.acnd = four[0]; s.swd = four[1]; s.len0d = four[2]; s.len1d = four[3];
        }
    }
    for (int i = 0; i < 8; i++) *point_field(i) = read[i];
    if (params.verbose) {
        const char* names[4] = {"t0", "u0", "v0", "w0"};
        const char* dnames[4] = {"dir_t", "dir_u", "dir_v", "dir_w"};
        for (int i = 0; i < 4; i++) {
            print_format("\n%s: ", names[i]);
            print_vector_and_length(point_field(i));
            print_format(", %s: ", dnames[i]);
            print_vector_and_length(point_field(i + 4));
        }
    }
    dna_params.length0 = l0;
    dna_params.length1 = l1;
    if (params.verbose) {
        const int type = dna_loop_configuration & 3;
        print_format("\nLength of arcs is %f and %f (target lengths), loop type is ", l0, l1);
        print_text(type == 2 ? "inverse.\n" : type == 1 ? "direct.\n" : "unknown.\n");
    }
    return 1;
}

// Heights h(i, j) on a grid of spacing 0.1 centred on the origin become beads (x, y, h), row by row.
int read_afm_data(const char* given, int nx, int ny, int word_count) {
    char name[1100];
    // Holding back 8 bytes leaves room for the suffix to be added to a name cut at the limit.
    std::snprintf(name, sizeof name - 8, "%s", given);
    add_suffix_if_missing(".afm", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "r", &f) || !f) return 0;
    // The count includes the file name: 1 gives 256 x 256, and 2 with nx = 100 gives 100 x 100.
    if (word_count < 2) nx = 256;
    if (word_count < 3) ny = nx;
    // The product is taken in 64 bits because 65536 x 65536 would overflow an int. The cap,
    // reached exactly by 8192 x 8192, also keeps the later casts to int in range.
    const long long total = static_cast<long long>(nx) * ny;
    if (nx <= 0 || ny <= 0 || total > kMaxAfmPoints) {
        report_format("!Bad AFM grid size %d x %d.", nx, ny);
        std::fclose(f);
        return 0;
    }
    print_format("Reading AFM data %d x %d points (%d points total).\n", nx, ny, static_cast<int>(total));
    // Room for the full grid is needed up front, as the reading loop stores beads without checking
    // the capacity.
    if (static_cast<long long>(knot.bead_capacity) < total && !allocate_beads(static_cast<int>(total), 1)) {
        std::fclose(f);
        return 0;
    }
    if (knot.component_capacity < 1 && !allocate_components(1, 1)) {
        std::fclose(f);
        return 0;
    }
    knot.bead_count = 0;
    knot.component_count = 0;
    for (int j = 0; j < ny; j++) {
        // For ny = 256 the rows run from -12.8 to 12.7.
        const double y = -0.05 * ny + 0.1 * j;
        for (int i = 0; i < nx; i++) {
            int h = 0;
            if (std::fscanf(f, "%d", &h) != 1) {
                report_format("!End of data unexpected, only read %d points.", knot.bead_count);
                break;
            }
            set_vector(&knot.bead_positions[knot.bead_count++], -0.05 * nx + 0.1 * i, y, h);
        }
    }
    // a file without a single height gives no component rather than one of no beads
    make_one_component(knot.bead_count);
    params.dirty = 1;
    print_format("Read %d points from file `%s'.\n", knot.bead_count, name);
    knot_changed();
    return std::fclose(f) == 0 ? 1 : 0;
}

namespace {
// The zeros are never used as sizes: a word count of 1 replaces both with 256.
int afm_reader(const char* file_name) { return read_afm_data(file_name, 0, 0, 1); }
// The native writer calls every owner; the section belongs in the file only with a solution.
int write_dnal_if_solution(FILE* f) { return dnal_active() ? write_dnal_section(f) : 1; }
}  // namespace

namespace {
// What a DNAL section sets; a load that fails gives the loop back.
struct KeptLoop : KeptSection {
    // The initialisers take the snapshot when the object is built, so it has to exist before the
    // section is read.
    DnaLoopState loop = dna_loop;
    int configuration = dna_loop_configuration;
    double radius = utility_sphere_radius, length0 = dna_params.length0, length1 = dna_params.length1;
    // Covers what read_dnal_section assigns; a further global set there must be kept and restored
    // here too.
    void put_back() override {
        dna_loop = loop;
        dna_loop_configuration = configuration;
        utility_sphere_radius = radius;
        dna_params.length0 = length0;
        dna_params.length1 = length1;
    }
};
std::unique_ptr<KeptSection> keep_loop() { return std::make_unique<KeptLoop>(); }
}  // namespace

void register_dna_loop_files() {
    OwnedSection section;
    // Matches the four characters write_dnal_section puts out. The reader starts behind them, at
    // the length word.
    section.tag = "DNAL";
    section.read = read_dnal_section;
    section.write = write_dnal_if_solution;
    section.active = dnal_active;
    section.keep = keep_loop;
    register_owned_section(section);
    register_file_reader(FileKind::AfmHeights, afm_reader);
}
