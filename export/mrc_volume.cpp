// MRC volumes: owns the shared header record and the mrcout settings. The writer rasterises the
// knot through the shared voxel module; the reader prints what it finds and never trusts a size
// it has not checked against the file.
#include "export/mrc_volume.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "io/byte_order.h"
#include "model/knot_arrays.h"
#include "model/voxel_raster.h"

static MrcHeader default_header() {
    MrcHeader h;
    std::memset(&h, 0, sizeof h);
    h.alpha = h.beta = h.gamma = 90.0f;
    h.mapc = 1, h.mapr = 2, h.maps = 3;
    h.creatid = 108;
    std::memcpy(h.cmap, "MAP ", 4);
    h.nlabl = 10;
    std::memset(h.labels, ' ', sizeof h.labels);
    return h;
}

MrcHeader mrc_header = default_header();
MrcSettings mrc_settings;

constexpr int kMrcHeaderBytes = 1024;

// ---- Writing ----

// Little-endian field writers over one stream; `ok` stays true while every byte was taken.
namespace {
struct LeWriter {
    FILE* f;
    bool ok = true;
    void i32(int32_t v) { ok = write_le_i32(&v, f) != EOF && ok; }
    void i16(int16_t v) { ok = write_le_i16(&v, f) != EOF && ok; }
    void f32(float v) { ok = write_le_f32(&v, f) != EOF && ok; }
    void bytes(const void* p, size_t n) { ok = std::fwrite(p, 1, n, f) == n && ok; }
    void zeros(size_t n) {
        static const unsigned char z[32] = {};
        bytes(z, n);
    }
};
}  // namespace

// The header in the order of the file; `next` is written as 0 because no extended header follows.
static bool write_mrc_header(FILE* f, const MrcHeader& h) {
    LeWriter w{f};
    w.i32(h.nx), w.i32(h.ny), w.i32(h.nz);
    w.i32(h.mode);
    w.i32(h.nxstart), w.i32(h.nystart), w.i32(h.nzstart);
    w.i32(h.mx), w.i32(h.my), w.i32(h.mz);
    w.f32(h.xlen), w.f32(h.ylen), w.f32(h.zlen);
    w.f32(h.alpha), w.f32(h.beta), w.f32(h.gamma);
    w.i32(h.mapc), w.i32(h.mapr), w.i32(h.maps);
    w.f32(h.amin), w.f32(h.amax), w.f32(h.amean);
    w.i16(h.ispg), w.i16(h.nsymbt);
    w.i32(0);
    w.i16(h.creatid);
    // MRC2014 keeps its format version in the creator's spare bytes (bytes 108 to 111 of the file).
    w.zeros(10);
    w.i32(h.nversion);
    w.zeros(16);
    w.i16(h.nint), w.i16(h.nreal);
    w.zeros(28);
    w.i16(h.idtype), w.i16(h.lens), w.i16(h.nd1), w.i16(h.nd2), w.i16(h.vd1), w.i16(h.vd2);
    for (float a : h.tilt_angles) w.f32(a);
    w.f32(h.xorg), w.f32(h.yorg), w.f32(h.zorg);
    w.bytes(h.cmap, 4);
    w.bytes(h.stamp, 4);
    w.f32(h.rms);
    w.i32(h.nlabl);
    w.bytes(h.labels, sizeof h.labels);
    return w.ok;
}

// One label: 80 bytes of spaces holding the text and its terminating zero (the text cut to 79).
static void set_label(char* label, const std::string& text) {
    std::memset(label, ' ', 80);
    size_t n = text.size() < 79 ? text.size() : 79;
    std::memcpy(label, text.data(), n);
    label[n] = '\0';
}

// Minimum, maximum, mean and RMS deviation of the grid's bytes read as MRC2014's mode 0 values
// (signed bytes: the background 128 is -128), so that the header describes the data it holds.
static void set_data_statistics(MrcHeader& h, const unsigned char* grid, size_t count) {
    int lo = 127, hi = -128;
    double sum = 0, sum2 = 0;
    for (size_t k = 0; k < count; k++) {
        int v = static_cast<signed char>(grid[k]);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        sum += v;
        sum2 += static_cast<double>(v) * v;
    }
    double mean = count ? sum / count : 0, variance = count ? sum2 / count - mean * mean : 0;
    h.amin = static_cast<float>(lo), h.amax = static_cast<float>(hi), h.amean = static_cast<float>(mean);
    h.rms = static_cast<float>(std::sqrt(variance > 0 ? variance : 0));
}

// The writer's fields of the shared record: the grid, mode 0, 23 Angstrom voxels, the value
// range and statistics of the data, MRC2014's version and little-endian machine stamp 0x44 0x44 0 0,
// three labels (and nlabl 3: the format counts the labels that hold text).
static void fill_written_header(int s, const std::string& name, const unsigned char* grid, size_t count) {
    MrcHeader& h = mrc_header;
    h.nx = h.ny = h.nz = s;
    h.mx = h.my = h.mz = s;
    h.mode = 0;
    h.xlen = 23.0f * h.nx, h.ylen = 23.0f * h.ny, h.zlen = 23.0f * h.nz;
    set_data_statistics(h, grid, count);
    h.nversion = 20140;
    h.nlabl = 3;
    h.stamp[0] = 0x44, h.stamp[1] = 0x44, h.stamp[2] = 0, h.stamp[3] = 0;
    set_label(h.labels[0], "Filename: " + name);
    char text[200];
    std::snprintf(text, sizeof text, "Creator: Quixoran %.4f (build %d%s)", version_number, build_number,
                  build_suffix.c_str());
    set_label(h.labels[1], text);
    char when[80];
    format_utc_time(when);
    set_label(h.labels[2], std::string("Creation Date: ") + when);
    for (int k = 3; k < 10; k++) std::memset(h.labels[k], ' ', 80);
}

// Writes the current knot as an MRC volume, or as the PGM projection when the name ends with
// ".pgm"; 1 when the file was written.
static int write_mrc_volume(const char* given) {
    const int s = mrc_settings.grid_size;
    const long long bytes = voxel_grid_bytes(s);
    if (bytes < 0) {
        report_format("!grid size of %d is out of range (1 to %lld voxels)", s, kMaxVoxelGridEdge);
        return 0;
    }
    std::string name = given && given[0] ? given : "knot";
    const bool projection = has_suffix_nocase(".pgm", name.c_str());
    if (!projection && !has_suffix_nocase(".mrc", name.c_str())) name += ".mrc";
    if (refuse_out_of_range_knot()) return 0;
    // The grid comes first, so a size the memory cannot hold leaves no file behind.
    std::unique_ptr<unsigned char[]> grid(new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]);
    if (!grid) {
        report_format("!can't get memory for a grid of %dx%dx%d voxels", s, s, s);
        return 0;
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "wb", &f) || !f) return 0;
    std::memset(grid.get(), 128, static_cast<size_t>(bytes));
    double radius = params.cyl_rad;
    if (!(radius > -1.0)) radius = -1.0;
    if (radius > s) radius = s;
    rasterise_knot_segments(grid.get(), s, 33, round_to_int(radius), static_cast<unsigned char>(mrc_settings.max_value),
                            10.0);
    bool ok;
    if (projection) {
        project_voxel_slices(grid.get(), s, mrc_settings.squish_multiplier);
        ok = std::fprintf(f, "P5\n%d %d\n255\n", s, s) > 0;
        const size_t plane = static_cast<size_t>(s) * static_cast<size_t>(s);
        ok = std::fwrite(grid.get(), 1, plane, f) == plane && ok;
    } else {
        fill_written_header(s, name, grid.get(), static_cast<size_t>(bytes));
        ok = write_mrc_header(f, mrc_header);
        ok = std::fwrite(grid.get(), 1, static_cast<size_t>(bytes), f) == static_cast<size_t>(bytes) && ok;
    }
    if (!close_file(f)) return 0;
    if (!ok) {
        report_formatted_string("!error writing file `%s'", name.c_str());
        return 0;
    }
    if (projection)
        print_formatted_string("PGM image written to file `%s'\n", name.c_str());
    else
        print_format("MRC data of size %dx%dx%d written to file `%s'\n", s, s, s, name.c_str());
    return 1;
}

// ---- Reading ----

namespace {
// Little-endian field readers; `ok` turns false at the first field the file cannot complete.
struct LeReader {
    FILE* f;
    bool ok = true;
    int32_t i32() {
        uint32_t u = 0;
        if (!read_le_u32(&u, f)) ok = false;
        return ok ? static_cast<int32_t>(u) : 0;
    }
    int16_t i16() {
        uint16_t u = 0;
        if (!read_le_u16(&u, f)) ok = false;
        return ok ? static_cast<int16_t>(u) : 0;
    }
    float f32() {
        float v = 0;
        if (!read_le_f32(&v, f)) ok = false;
        return ok ? v : 0.0f;
    }
    void bytes(void* p, size_t n) {
        if (std::fread(p, 1, n, f) != n) ok = false;
    }
    void skip(size_t n) {
        unsigned char scratch[32];
        bytes(scratch, n);
    }
};

// Closes the files it holds on every return.
struct OpenFiles {
    FILE* volume = nullptr;
    FILE* section = nullptr;
    ~OpenFiles() {
        discard_output(section);  // a read that failed part way leaves no section image
        if (volume) std::fclose(volume);
    }
};
}  // namespace

static void print_mrc_header(const MrcHeader& h) {
    print_format("mode = %d\n", h.mode);
    print_format("nxstart = %d, nystart = %d, nzstart = %d\n", h.nxstart, h.nystart, h.nzstart);
    print_format("mx = %d, my = %d, mz = %d\n", h.mx, h.my, h.mz);
    print_format("xlen = %f, ylen = %f, zlen = %f\n", h.xlen, h.ylen, h.zlen);
    print_format("alpha = %f, beta = %f, gamma = %f\n", h.alpha, h.beta, h.gamma);
    print_format("mapc = %d, mapr = %d, maps = %d\n", h.mapc, h.mapr, h.maps);
    print_format("amin = %f, amax = %f, amean = %f\n", h.amin, h.amax, h.amean);
    print_format("ispg = %d, nsymbt = %d\n", h.ispg, h.nsymbt);
    print_format("next = %d\n", h.next);
    print_format("creatid = %d\n", h.creatid);
}

// Reads the header after nx, ny, nz into the shared record, printing as it goes; false when the
// file ends inside it.
static bool read_rest_of_header(LeReader& r, MrcHeader& h) {
    h.mode = r.i32();
    h.nxstart = r.i32(), h.nystart = r.i32(), h.nzstart = r.i32();
    h.mx = r.i32(), h.my = r.i32(), h.mz = r.i32();
    h.xlen = r.f32(), h.ylen = r.f32(), h.zlen = r.f32();
    h.alpha = r.f32(), h.beta = r.f32(), h.gamma = r.f32();
    h.mapc = r.i32(), h.mapr = r.i32(), h.maps = r.i32();
    h.amin = r.f32(), h.amax = r.f32(), h.amean = r.f32();
    h.ispg = r.i16(), h.nsymbt = r.i16();
    h.next = r.i32();
    h.creatid = r.i16();
    if (!r.ok) return false;
    print_mrc_header(h);
    r.skip(30);
    print_text("30 bytes of extra data ignored\n");
    h.nint = r.i16(), h.nreal = r.i16();
    if (!r.ok) return false;
    print_format("nint = %d, nreal = %d\n", h.nint, h.nreal);
    r.skip(28);
    print_text("28 bytes of extra data ignored\n");
    h.idtype = r.i16(), h.lens = r.i16(), h.nd1 = r.i16(), h.nd2 = r.i16(), h.vd1 = r.i16(), h.vd2 = r.i16();
    for (float& a : h.tilt_angles) a = r.f32();
    h.xorg = r.f32(), h.yorg = r.f32(), h.zorg = r.f32();
    r.bytes(h.cmap, 4);
    r.bytes(h.stamp, 4);
    h.rms = r.f32();
    h.nlabl = r.i32();
    r.bytes(h.labels, sizeof h.labels);
    if (!r.ok) return false;
    print_format("idtype = %d, lens = %d\nnd1 = %d, nd2 = %d, vd1 = %d, vd2 = %d\n", h.idtype, h.lens, h.nd1, h.nd2,
                 h.vd1, h.vd2);
    std::string tilts = "tiltangles:";
    char number[64];
    for (float a : h.tilt_angles) {
        std::snprintf(number, sizeof number, " %f", a);
        tilts += number;
    }
    print_text((tilts + "\n").c_str());
    print_format("xorg = %f, yorg = %f, zorg = %f\n", h.xorg, h.yorg, h.zorg);
    char cmap[5];
    std::memcpy(cmap, h.cmap, 4);
    cmap[4] = '\0';
    print_formatted_string("cmap = `%s'\n", cmap);
    print_format("stamp, first byte = %d\n", h.stamp[0]);
    print_format("rms = %f\n", h.rms);
    print_format("nlabl = %d\n", h.nlabl);
    for (int k = 0; k < 10; k++) {
        char label[81];
        std::memcpy(label, h.labels[k], 80);
        label[80] = '\0';
        print_format("label [%d] = `%s'\n", k, label);
    }
    return true;
}

// The section byte of a mode 2 value: (2 x 126 / (amax - amin)) (v - amin) truncated toward zero,
// its low eight bits; a value that has no such integer (a flat range, a non-finite value) gives 0.
static unsigned char mode2_section_byte(float v, float amin, float amax) {
    double x = (2.0 * 126.0 / (static_cast<double>(amax) - amin)) * (static_cast<double>(v) - amin);
    if (!std::isfinite(x) || std::fabs(x) > 9.0e18) return 0;
    return static_cast<unsigned char>(static_cast<long long>(x) & 0xff);
}

static inline float decode_le_f32(const unsigned char* p) {
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

int read_mrc_file(const char* name, int* nx, int* ny, int* nz) {
    OpenFiles files;
    if (!name || !open_file_on_search_path(name, "rb", &files.volume) || !files.volume) {
        files.volume = nullptr;
        return 0;
    }
    struct stat st;
    const long long file_size = fstat(fileno(files.volume), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    MrcHeader& h = mrc_header;
    LeReader r{files.volume};
    h.nx = r.i32(), h.ny = r.i32(), h.nz = r.i32();
    if (!r.ok) {
        report_formatted_string("!unexpected end of file in the header of `%s'", name);
        return 0;
    }
    if (nx) *nx = h.nx;
    if (ny) *ny = h.ny;
    if (nz) *nz = h.nz;
    print_format("nx = %d, ny = %d, nz = %d\n", h.nx, h.ny, h.nz);
    if (!read_rest_of_header(r, h)) {
        report_formatted_string("!unexpected end of file in the header of `%s'", name);
        return 0;
    }
    // The voxel count and the data it needs, in 64 bits, against what the file holds.
    if (h.nx < 0 || h.ny < 0 || h.nz < 0) {
        report_format("!bad MRC dimensions %dx%dx%d", h.nx, h.ny, h.nz);
        return 0;
    }
    const long long plane = static_cast<long long>(h.nx) * h.ny;
    if (h.nz != 0 && plane > (1LL << 62) / h.nz) {
        report_format("!bad MRC dimensions %dx%dx%d", h.nx, h.ny, h.nz);
        return 0;
    }
    const long long count = plane * h.nz;
    files.section = open_output_path("section.pgm");
    if (!files.section) return 0;
    std::fprintf(files.section, "P5\n%d %d\n255\n", h.nx, h.ny);
    if (h.mode != 0 && h.mode != 2) {
        report_formatted_int("!can't handle mode %d", h.mode);
        return 0;
    }
    const long long value_bytes = h.mode == 0 ? 1 : 4;
    const long long extended = h.next > 0 ? h.next : 0;
    if (file_size < kMrcHeaderBytes + extended ||
        count > (file_size - kMrcHeaderBytes - extended) / value_bytes) {
        report_message("!unexpected end of file before end of data");
        return 0;
    }
    skip_bytes(files.volume, extended);
    double vmin = 1e12, vmax = -1e12, sum = 0;
    const long long middle = h.nz / 2;
    // With nz >= 1 the plane is no larger than the file (checked above).
    const size_t plane_bytes = h.nz > 0 ? static_cast<size_t>(plane) : 0;
    std::vector<unsigned char> buffer(plane_bytes * static_cast<size_t>(value_bytes));
    std::vector<unsigned char> section_bytes(plane_bytes);
    // An empty plane has no data to read (and its buffers no storage to hand to the stream).
    for (long long z = 0; plane > 0 && z < h.nz; z++) {
        if (std::fread(buffer.data(), 1, buffer.size(), files.volume) != buffer.size()) {
            report_message("!unexpected end of file before end of data");
            return 0;
        }
        for (long long k = 0; k < plane; k++) {
            float v;
            if (h.mode == 0) {
                v = static_cast<float>(static_cast<signed char>(buffer[k]));
                section_bytes[k] = buffer[k];
            } else {
                v = decode_le_f32(&buffer[k * 4]);
                section_bytes[k] = mode2_section_byte(v, h.amin, h.amax);
            }
            if (v < vmin) vmin = v;
            if (v > vmax) vmax = v;
            sum += v;
        }
        if (z == middle) std::fwrite(section_bytes.data(), 1, section_bytes.size(), files.section);
    }
    FILE* section = files.section;
    files.section = nullptr;
    if (std::fclose(section) != 0) return 0;
    const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
    print_format("min = %f, max = %f, mean = %f\n", vmin, vmax, mean);
    print_formatted_string("MRC data read from file `%s'\n", name);
    return 1;
}

// ---- The command ----

static int mrcout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* word = argument_word(argv, 1, argc);
    const bool has_value = argc >= 2;
    if (argc >= 1 && match_abbrev(word, "-size")) {
        if (has_value) {
            if (ints[1] < 1 || ints[1] > kMaxVoxelGridEdge || types[1] != ARG_INT) {
                report_format("!grid size must be a whole number from 1 to %lld", kMaxVoxelGridEdge);
                return 1;
            }
            mrc_settings.grid_size = ints[1];
        }
        const int s = mrc_settings.grid_size;
        print_format("current size set to %dx%dx%d voxels\n", s, s, s);
    } else if (argc >= 1 && match_abbrev(word, "-max")) {
        if (has_value) mrc_settings.max_value = static_cast<int8_t>(ints[1]);
        print_format("maximum value set to %d\n", mrc_settings.max_value);
    } else if (argc >= 1 && match_abbrev(word, "-smult")) {
        if (has_value) mrc_settings.squish_multiplier = doubles[1];
        print_format("squish multiplier set to %f\n", mrc_settings.squish_multiplier);
    } else {
        write_mrc_volume(argc >= 1 ? word : nullptr);
    }
    return 1;
}

void register_mrc_commands() { register_command("mrcout", mrcout_command); }
