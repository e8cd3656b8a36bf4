// The native knot file read into and written from a Knot object: never touches the current knot
// or any other program state; its messages go only to knot_file_message_hook.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/output.h"
#include "core/safe_file.h"
#include "io/byte_order.h"
#include "io/native_file.h"
#include "io/native_knot.h"
#include "model/knot.h"

static void discard_message(const char*) {}
KnotFileMessageHook knot_file_message_hook = discard_message;

namespace {

void say(const char* text) {
    if (knot_file_message_hook) knot_file_message_hook(text);
}

// Why the last read failed (its first reason), for the callers' "!" messages.
std::string read_problem;

void fail(const char* text) {
    if (read_problem.empty()) read_problem = text;
    say(text);
}

constexpr const char kOutOfRange[] = "file holds numbers out of range (nan, inf or beyond the largest double)";

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// False at the first short read, so nothing after the end of the data is ever taken as data.
bool read_bytes(FILE* f, void* out, size_t n) { return n == 0 || std::fread(out, 1, n, f) == n; }

bool read_u32(FILE* f, uint32_t* v) {
    unsigned char b[4];
    if (!read_bytes(f, b, 4)) return false;
    *v = decode_be_u32(b);
    return true;
}

bool read_floats(FILE* f, float* out, int n) {
    unsigned char b[4 * 8];
    if (!read_bytes(f, b, 4 * static_cast<size_t>(n))) return false;
    for (int i = 0; i < n; i++) out[i] = decode_be_f32(b + 4 * i);
    return true;
}

// A text section of n bytes, kept up to its first zero byte. Lengths beyond the section limit are
// refused before anything is read, so a damaged length word cannot make the reader swallow the file.
bool read_text(FILE* f, uint32_t n, std::string* out) {
    if (n > static_cast<uint32_t>(kUnknownSectionLimit)) return false;
    std::string text(n, '\0');
    if (!read_bytes(f, &text[0], n)) return false;
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    *out = std::move(text);
    return true;
}

bool skip(FILE* f, uint32_t n) {
    for (uint32_t i = 0; i < n; i++)
        if (std::fgetc(f) == EOF) return false;
    return true;
}

// Points of fixed size read in blocks; a length that is not a whole number of points keeps its
// remainder bytes in the section (they are skipped) so the next tag is read where the writer put it.
template <typename Decode>
bool read_point_block(FILE* f, uint32_t length, uint32_t point_bytes, Knot& knot, Decode decode) {
    uint32_t points = length / point_bytes;
    unsigned char buffer[24 * 64];
    const uint32_t per_block = sizeof buffer / point_bytes;
    while (points > 0) {
        uint32_t now = std::min(points, per_block);
        if (!read_bytes(f, buffer, now * point_bytes)) return false;
        for (uint32_t i = 0; i < now; i++) {
            double x, y, z;
            decode(buffer + i * point_bytes, &x, &y, &z);
            // A NaN bead would poison every measure and force of the knot it reaches.
            if (!finite3(x, y, z)) {
                fail(kOutOfRange);
                return false;
            }
            knot.addPoint(x, y, z);
        }
        points -= now;
    }
    return skip(f, length % point_bytes);
}

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// LOCS: a scale s and a base (x0, y0, z0), then unsigned 16-bit steps u, v, w from the base:
// the point is (x0 + s u, y0 + s v, z0 + s w), computed in float.
bool read_locs(FILE* f, uint32_t length, Knot& knot) {
    float head[4];
    if (length < 16 || !read_floats(f, head, 4)) return false;
    const float s = head[0];
    return read_point_block(f, length - 16, 6, knot, [&](const unsigned char* p, double* x, double* y, double* z) {
        *x = head[1] + s * decode_be_u16(p);
        *y = head[2] + s * decode_be_u16(p + 2);
        *z = head[3] + s * decode_be_u16(p + 4);
    });
}

// LOCC: per-axis scales and a start point, then signed byte steps: each point is the previous one
// plus (sx dx, sy dy, sz dz), the products in float and the sums in double.
bool read_locc(FILE* f, uint32_t length, Knot& knot) {
    float head[6];
    if (length < 24 || !read_floats(f, head, 6)) return false;
    double x = head[3], y = head[4], z = head[5];
    if (!finite3(x, y, z)) {
        fail(kOutOfRange);
        return false;
    }
    knot.addPoint(x, y, z);
    return read_point_block(f, length - 24, 3, knot, [&](const unsigned char* p, double* ox, double* oy, double* oz) {
        x += head[0] * static_cast<float>(static_cast<signed char>(p[0]));
        y += head[1] * static_cast<float>(static_cast<signed char>(p[1]));
        z += head[2] * static_cast<float>(static_cast<signed char>(p[2]));
        *ox = x;
        *oy = y;
        *oz = z;
    });
}

bool read_sections(FILE* f, Knot& knot) {
    for (;;) {
        char tag[5] = {0, 0, 0, 0, 0};
        if (!read_bytes(f, tag, 4)) {
            fail("end of data before end of file");
            return false;
        }
        uint32_t length = 0;
        if (!std::strcmp(tag, "endf")) {
            knot.closeFlaggedFilaments();
            return true;
        } else if (!std::strcmp(tag, "comp")) {
            knot.addFilament();
        } else if (!std::strcmp(tag, "NAME")) {
            std::string name;
            if (!read_u32(f, &length) || !read_text(f, length, &name)) return false;
            knot.name = name;
        } else if (!std::strcmp(tag, "META")) {
            // The length word covers the key-length word, the key and the value.
            uint32_t key_length = 0;
            if (!read_u32(f, &length) || !read_u32(f, &key_length)) return false;
            if (length < 4 || key_length > length - 4) return false;
            std::string key, value;
            if (!read_text(f, key_length, &key) || !read_text(f, length - 4 - key_length, &value)) return false;
            knot.metadata.set(key, value);
        } else if (!std::strcmp(tag, "Attr")) {
            if (!read_u32(f, &length)) return false;
            knot.setLastFilamentFlags(static_cast<int>(length));
        } else if (!std::strcmp(tag, "COLR")) {
            if (!read_u32(f, &length)) return false;
            if (length != 12) {
                fail("COLR section wrong size");
                return false;
            }
            float rgb[3];
            if (!read_floats(f, rgb, 3)) return false;
            if (!finite3(rgb[0], rgb[1], rgb[2])) {
                fail(kOutOfRange);
                return false;
            }
            knot.setLastFilamentColour(rgb);
        } else if (!std::strcmp(tag, "LOCF")) {
            if (!read_u32(f, &length)) return false;
            if (!read_point_block(f, length, 12, knot, [](const unsigned char* p, double* x, double* y, double* z) {
                    *x = decode_be_f32(p);
                    *y = decode_be_f32(p + 4);
                    *z = decode_be_f32(p + 8);
                }))
                return false;
        } else if (!std::strcmp(tag, "LOCD")) {
            if (!read_u32(f, &length)) return false;
            if (!read_point_block(f, length, 24, knot, [](const unsigned char* p, double* x, double* y, double* z) {
                    *x = decode_be_f64(p);
                    *y = decode_be_f64(p + 8);
                    *z = decode_be_f64(p + 16);
                }))
                return false;
        } else if (!std::strcmp(tag, "LOCI")) {
            if (!read_u32(f, &length)) return false;
            if (!read_point_block(f, length, 12, knot, [](const unsigned char* p, double* x, double* y, double* z) {
                    *x = static_cast<int32_t>(decode_be_u32(p));
                    *y = static_cast<int32_t>(decode_be_u32(p + 4));
                    *z = static_cast<int32_t>(decode_be_u32(p + 8));
                }))
                return false;
        } else if (!std::strcmp(tag, "LOCS")) {
            if (!read_u32(f, &length) || !read_locs(f, length, knot)) return false;
        } else if (!std::strcmp(tag, "LOCC")) {
            if (!read_u32(f, &length) || !read_locc(f, length, knot)) return false;
        } else {
            for (int i = 0; i < 4; i++)
                if (!std::isalnum(static_cast<unsigned char>(tag[i]))) {
                    fail("found non-alphanumeric character in section name!");
                    return false;
                }
            say((std::string("skipping ") + tag + " section").c_str());
            if (!is_capital(tag[0])) continue;
            if (!read_u32(f, &length)) return false;
            if (!is_capital(tag[1])) continue;
            // A WORM section's payload is 12 bytes longer than its length word says (a version
            // word and a base triple before four floats a point): skipped by that framing.
            uint32_t payload = length;
            if (!std::strcmp(tag, "WORM")) {
                if (length < 4 || (length - 4) % 16) return false;
                payload = length + 12;
            }
            if (length == 0 || payload > static_cast<uint32_t>(kUnknownSectionLimit)) return false;
            if (!skip(f, payload)) return false;
        }
    }
}

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    unsigned char b[4];
    encode_be_u32(b, v);
    out.insert(out.end(), b, b + 4);
}

void put_tag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void put_f32(std::vector<unsigned char>& out, float v) {
    unsigned char b[4];
    encode_be_f32(b, v);
    out.insert(out.end(), b, b + 4);
}

void put_f64(std::vector<unsigned char>& out, double v) {
    unsigned char b[8];
    encode_be_f64(b, v);
    out.insert(out.end(), b, b + 8);
}

}  // namespace

// Reads one knot: skips to the header word's first letter (within 20 bytes), checks the 12-byte
// header, goes past its form feed and newline, then reads sections up to "endf". Stops just behind
// "endf", so knots written back to back read one per call.
int read_native_knot(FILE* f, Knot& knot) {
    read_problem.clear();
    int c = 0;
    int seen = 0;
    while ((c = std::fgetc(f)) != EOF && (c & 0xff) != kNativeMagic[0])
        if (++seen >= 20) break;
    if (c == EOF || (c & 0xff) != kNativeMagic[0]) {
        fail("not a Quixoran 1.0 file");
        return 0;
    }
    char header[kNativeMagicLength];
    header[0] = kNativeMagic[0];
    if (!read_bytes(f, header + 1, kNativeMagicLength - 1) || std::memcmp(header, kNativeMagic, kNativeMagicLength)) {
        fail("not a Quixoran 1.0 file");
        return 0;
    }
    knot.name.clear();
    while ((c = std::fgetc(f)) != EOF && c != '\f') {
    }
    if (c != EOF && std::fgetc(f) != EOF && read_sections(f, knot)) return 1;
    if (read_problem.empty()) read_problem = "the file ends early or a section is damaged";
    return 0;
}

const std::string& native_knot_read_problem() { return read_problem; }

// Layout: "Quixoran 1.0  \f\n"; NAME when named; META per entry in key order (length 4 + key +
// value); per filament comp, Attr (1 closed, 0 open), COLR (12, floats) and LOCF (format 0,
// floats) or LOCD (format 1, doubles); then "endf" and four newlines. All big-endian.
int write_native_knot(FILE* f, Knot& knot, int format) {
    std::vector<unsigned char> out;
    static const char header[] = "Quixoran 1.0  \f\n";
    out.insert(out.end(), header, header + 16);
    if (!knot.name.empty()) {
        put_tag(out, "NAME");
        put_u32(out, static_cast<uint32_t>(knot.name.size()));
        out.insert(out.end(), knot.name.begin(), knot.name.end());
    }
    std::vector<std::pair<std::string, std::string>> entries = knot.metadata.entries;
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& kv : entries) {
        put_tag(out, "META");
        put_u32(out, static_cast<uint32_t>(4 + kv.first.size() + kv.second.size()));
        put_u32(out, static_cast<uint32_t>(kv.first.size()));
        out.insert(out.end(), kv.first.begin(), kv.first.end());
        out.insert(out.end(), kv.second.begin(), kv.second.end());
    }
    if (format >= 2 && format <= 4) {
        report_message("!format not supported");
    } else if (format == 0 || format == 1) {
        for (Filament& fil : knot.filaments) {
            put_tag(out, "comp");
            put_tag(out, "Attr");
            put_u32(out, fil.closed ? 1 : 0);
            put_tag(out, "COLR");
            put_u32(out, 12);
            for (double c : fil.colour) put_f32(out, static_cast<float>(c));
            const uint32_t n = static_cast<uint32_t>(fil.numElements());
            put_tag(out, format == 0 ? "LOCF" : "LOCD");
            put_u32(out, (format == 0 ? 12 : 24) * n);
            for (const Vertex& v : fil.vertices)
                for (double x : {v.point.x, v.point.y, v.point.z}) {
                    if (format == 0) put_f32(out, static_cast<float>(x));
                    else put_f64(out, x);
                }
        }
    }
    static const char end[] = "endf\n\n\n\n";
    out.insert(out.end(), end, end + 8);
    // The callers that name a file report a failed write; the result says whether every byte went.
    return std::fwrite(out.data(), 1, out.size(), f) == out.size() && !std::ferror(f) ? 1 : 0;
}

bool write_knots_to_file(const char* name, Knot* const* knots, size_t count) {
    SafeFile file;
    if (!safe_file_open(&file, name, false)) return false;
    for (size_t i = 0; i < count; i++) {
        if (!write_native_knot(file.stream, *knots[i], 0)) {
            report_formatted_string("!error writing `%s'", name);
            safe_file_abort(&file);
            return false;
        }
    }
    return safe_file_commit(&file);
}
