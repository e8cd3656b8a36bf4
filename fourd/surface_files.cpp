// Owns the spun-surface files: the big-endian .4ds file ("QX4D", a record count, four corners of
// four singles per record) and the text form of sixteen numbers a line. A bad file leaves the
// current surface as it was.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/ordered_pieces.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "io/byte_order.h"
#include "model/draw_mode.h"

static void finish_spun_surface_load(const char* name);

namespace {

constexpr uint32_t kMagic4ds = 0x51583444u;  // "QX4D"
constexpr uint32_t kSteelBlue = 0x44u | 0x88u << 8 | 0xAAu << 16 | 0xFFu << 24;
constexpr int kRecordBytes = 64;
constexpr int kTextLineLimit = 554;
constexpr int kMarker = 12345;

void fresh_record(SpinSegment4ds* r) {
    r->colour = kSteelBlue;
    r->active = 1;
}

// Replaces the surface by the n records read (the array grows only when they do not fit).
bool install_records(const SpinSegment4ds* records, long n) {
    if (n > spin_surface.capacity) {
        print_format("getting memory for %ld SpinSegment4ds\n", n);
        SpinSegment4ds* grown = new (std::nothrow) SpinSegment4ds[static_cast<size_t>(n)]();
        if (!grown) {
            report_message("!can't get memory for spin segments");
            return false;
        }
        delete[] spin_surface.records;
        spin_surface.records = grown;
        spin_surface.capacity = static_cast<int>(n);
    }
    if (n > 0) std::memcpy(spin_surface.records, records, sizeof *records * static_cast<size_t>(n));
    spin_surface.count = static_cast<int>(n);
    return true;
}

long file_size(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size;
}

void load_4ds(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f)) return;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    uint32_t magic = 0, n = 0;
    if (!read_be_u32(&magic, f) || magic != kMagic4ds) {
        report_message("!bad magic number");
        return;
    }
    if (!read_be_u32(&n, f)) {
        report_formatted_string("!`%s' ends before its record count", name);
        return;
    }
    // The count is checked against the bytes there before anything is allocated.
    long size = file_size(f);
    if (size < 0 || n > static_cast<uint64_t>(size - 8) / kRecordBytes) {
        report_format("!`%s' is too short for its %u records", name, n);
        return;
    }
    std::unique_ptr<SpinSegment4ds[]> records(new (std::nothrow) SpinSegment4ds[n > 0 ? n : 1]());
    if (!records) {
        report_message("!can't get memory for spin segments");
        return;
    }
    for (uint32_t r = 0; r < n; r++) {
        SpinSegment4ds* rec = &records[r];
        for (int c = 0; c < 4; c++) {
            float xyz[3], w;
            if (!read_be_f32x3(xyz, f) || !read_be_f32(&w, f)) {
                report_format("!`%s' ends inside record %u", name, r);
                return;
            }
            rec->corners[c][0] = xyz[0], rec->corners[c][1] = xyz[1], rec->corners[c][2] = xyz[2];
            rec->corners[c][3] = w;
        }
        fresh_record(rec);
        // A first corner at x = y = 12345 marks an opcode record: its byte is the rounded z.
        if (round_to_int(rec->corners[0][0]) == kMarker && round_to_int(rec->corners[0][1]) == kMarker) {
            rec->active = static_cast<unsigned char>(round_to_int(rec->corners[0][2]) & 0xFF);
            if (params.verbose >= 3) print_format("%u:%d  ", r, rec->active);
        }
    }
    if (!install_records(records.get(), n)) return;
    closer.reset();
    finish_spun_surface_load(name);
}

// Splits at blanks and tabs, empty pieces dropped.
std::vector<std::string> blank_fields(const char* line) {
    std::vector<std::string> out;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        out.emplace_back(start, p);
    }
    return out;
}

}  // namespace

static void finish_spun_surface_load(const char* name) {
    print_formatted_string("data loaded from file `%s'!!!!!!!!**!!\n", name);
    spin_state.rebuild_needed = 0;
    spin_state.spin_mode = 2;
    spin_state.suspension_ready = 0;
    knot_drawing_mode = 2048;
    spin_state.spun_ready = 1;
    fourd_object_loaded = 1;
    params.dirty = 1;
    if (fourd_services.set_special_display) fourd_services.set_special_display("-intro");
    reproject_spun_surface();
}

// A blank line is skipped; a line of other than sixteen numbers, a word that is not a number or a
// line over 554 characters ends the load with the surface unchanged.
static void read_spun_surface_text(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f)) return;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    std::vector<SpinSegment4ds> records;
    std::string line;
    int line_number = 0;
    for (;;) {
        line.clear();
        int ch;
        while ((ch = std::fgetc(f)) != EOF && ch != '\n') line.push_back(static_cast<char>(ch));
        if (ch == EOF && line.empty()) break;
        line_number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > static_cast<size_t>(kTextLineLimit)) {
            report_format("!line %d of `%s' is longer than %d characters", line_number, name, kTextLineLimit);
            return;
        }
        std::vector<std::string> fields = blank_fields(line.c_str());
        if (fields.empty()) continue;
        int nf = static_cast<int>(fields.size());
        if (nf < 12) {
            report_formatted_int("!expecting at least 12 coordinates, found %d", nf);
            return;
        }
        if (nf != 16) {
            report_formatted_int("!inappropriate number of coordinates (%d)", nf);
            return;
        }
        SpinSegment4ds rec = {};
        for (int k = 0; k < 16; k++) {
            char* end = nullptr;
            errno = 0;
            double v = std::strtod(fields[k].c_str(), &end);
            if (end == fields[k].c_str() || *end || !std::isfinite(v)) {
                report_format("!`%s' on line %d is not a number", fields[k].c_str(), line_number);
                return;
            }
            rec.corners[k / 4][k % 4] = v;
        }
        fresh_record(&rec);
        records.push_back(rec);
    }
    if (!install_records(records.data(), static_cast<long>(records.size()))) return;
    closer.reset();
    finish_spun_surface_load(name);
}

void load_spun_surface(const char* name, int count) {
    if (count < 1 || !name || !*name) {
        report_message("!needs a file name");
        return;
    }
    if (has_suffix_nocase(".txt", name)) read_spun_surface_text(name);
    else load_4ds(name);
}

void save_spun_surface(const char* name_in, int count) {
    std::string name = count >= 1 && name_in && *name_in ? name_in : "surface";
    if (!has_suffix_nocase(".4ds", name.c_str())) name += ".4ds";
    SafeFile file;
    if (!safe_file_open(&file, name.c_str(), false)) return;
    FILE* f = file.stream;
    // The records are encoded into pieces of a megabyte on the worker threads and written in order,
    // each piece while the next ones are made: a call per byte cost twenty times the disk's time,
    // and one thread encoding took longer than the write. The first eight pieces are an eighth of
    // the size, so that the writing starts soon.
    constexpr size_t kRecordBytes = 4 * 4 * 4;  // four corners of four big-endian singles
    constexpr long kRecordsPerPiece = (1 << 20) / kRecordBytes, kSmall = kRecordsPerPiece / 8, kSmallPieces = 8;
    auto first_record = [](long k) {
        return k < kSmallPieces ? k * kSmall : kSmallPieces * kSmall + (k - kSmallPieces) * kRecordsPerPiece;
    };
    unsigned char head[8];
    encode_be_u32(encode_be_u32(head, kMagic4ds), static_cast<uint32_t>(spin_surface.count));
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
    const long records = spin_surface.count;
    auto make = [&](std::string& piece, long k) {
        const long first = first_record(k), last = std::min(records, first_record(k + 1));
        piece.resize(static_cast<size_t>(last - first) * kRecordBytes);
        unsigned char* q = reinterpret_cast<unsigned char*>(&piece[0]);
        for (long r = first; r < last; r++)
            for (int c = 0; c < 4; c++) {
                const double* p = spin_surface.records[r].corners[c];
                for (int i = 0; i < 4; i++) q = encode_be_f32(q, static_cast<float>(p[i]));
            }
    };
    long pieces_made = 0;
    while (first_record(pieces_made) < records) pieces_made++;
    // A maker reads the records as fast as the memory gives them, about four times the file's pace:
    // a few keep ahead of it. Stopped, the file that was there stays as it was.
    constexpr int kMakers = 4;
    bool written = true;
    const bool stopped = ok && !write_ordered_pieces(f, pieces_made, make, "ssave", kMakers, &written);
    ok = written && ok;
    if (stopped) {
        safe_file_abort(&file);
        return;
    }
    if (!ok) {
        report_formatted_string("!error writing `%s'", name.c_str());
        safe_file_abort(&file);
        return;
    }
    if (!safe_file_commit(&file)) return;
    print_formatted_string("Data saved to file `%s'.\n", name.c_str());
}
