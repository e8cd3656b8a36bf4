// The PNM header reader (P4, P5, P6) with the transparent-colour PPM reader and showpnm, the PAM
// reader and the PIX/MATTE run-length decoder. Every reader refuses a short file, an edge beyond
// kMaxImageEdge or a run beyond its row with a message and returns null, never a partial image.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/pixel_shifts.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "render/scene/frame.h"
#include "render/stereo/stereo.h"
#include "scenery/image_readers.h"
#include "ui/windows/windows.h"

static ImageReaderHooks image_reader_hooks = {};

namespace {

constexpr int kHeaderLineSize = 302;  // lines of up to 299 characters

// One header line with line ends cut and tabs made spaces; comment and empty lines are skipped.
// 0 at the end of the file, after the message.
int read_pnm_header_line(FILE* f, char line[kHeaderLineSize]) {
    for (;;) {
        if (!std::fgets(line, 300, f)) {
            report_message("!end of file before end of data");
            return 0;
        }
        for (char* p = line; *p; p++) {
            if (*p == '\r' || *p == '\n') {
                *p = 0;
                break;
            }
            if (*p == '\t') *p = ' ';
        }
        if (line[0] != 0 && line[0] != '#') return 1;
    }
}

bool edge_acceptable(long width, long height) {
    if (width >= 1 && height >= 1 && width <= kMaxImageEdge && height <= kMaxImageEdge) return true;
    print_format("unacceptable size of (%ld, %ld) for image, aborting load\n", width, height);
    return false;
}

void report_short(const char* name) { report_formatted_string("!image file `%s' ends before its pixels do", name); }

unsigned char* new_buffer(size_t pixels, size_t bytes_per_pixel) {
    unsigned char* b = static_cast<unsigned char*>(std::malloc(pixels * bytes_per_pixel));
    if (!b) report_message("!can't get memory for the image");
    return b;
}

}  // namespace

int read_pnm_header(FILE* f, const char* name, int* width, int* height, int* format) {
    char line[kHeaderLineSize];
    if (!read_pnm_header_line(f, line)) return 0;
    if (line[0] != 'P' || (line[1] != '4' && line[1] != '5' && line[1] != '6')) {
        report_formatted_string("file `%s' not a PBM, PGM or PPM file", name);
        return 0;
    }
    const int kind = line[1] - '0';
    if (!read_pnm_header_line(f, line)) return 0;
    long w = 0, h = 0;
    int got = std::sscanf(line, "%ld %ld", &w, &h);
    if (got == 1) {
        if (!read_pnm_header_line(f, line)) return 0;
        got = std::sscanf(line, "%ld", &h) == 1 ? 2 : 1;
    }
    if (got != 2) {
        report_message("!Something horrible has happened!");
        return 0;
    }
    if (kind != 4 && !read_pnm_header_line(f, line)) return 0;  // the maximum value: samples are bytes
    if (!edge_acceptable(w, h)) return 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *format = kind;
    return 1;
}

// Opens a P4, P5 or P6 file and reads its header line by line; 1 with the stream at the pixel
// data and the format digit (4, 5 or 6) in *format, else 0 with nothing left open.
static int open_pnm_file(FILE** stream, const char* name, int* width, int* height, int* format) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f)) return 0;
    if (!read_pnm_header(f, name, width, height, format)) {
        std::fclose(f);
        return 0;
    }
    *stream = f;
    return 1;
}

unsigned char* load_ppm_transparent(const char* name, int* width, int* height, int red, int green, int blue,
                                    int transparent) {
    FILE* f = nullptr;
    int w, h, format;
    if (!open_pnm_file(&f, name, &w, &h, &format)) return nullptr;
    if (format != 6) {
        report_message("!Can handle only raw (binary) PPM files.");
        std::fclose(f);
        return nullptr;
    }
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    unsigned char* rgba = new_buffer(static_cast<size_t>(w) * h, 4);
    int clear = 0;
    for (int y = 0; rgba && y < h; y++) {
        if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
            report_short(name);
            std::free(rgba);
            rgba = nullptr;
            break;
        }
        const size_t base = static_cast<size_t>(h - 1 - y) * w;
        for (int x = 0; x < w; x++) {
            const unsigned char* p = &row[3 * static_cast<size_t>(x)];
            unsigned alpha = 255;
            if (transparent && p[0] == red && p[1] == green && p[2] == blue) {
                alpha = 0;
                clear++;
            }
            store_pixel(rgba, base + x, pack_pixel(p[0], p[1], p[2], alpha));
        }
    }
    std::fclose(f);
    if (!rgba) return nullptr;
    if (params.verbose) print_format("file of size %dx%d read (%d trans).\n", w, h, clear);
    *width = w;
    *height = h;
    return rgba;
}

// ---- PAM ----

enum PamTuple { PAM_UNKNOWN = 0, PAM_GRAYSCALE = 1, PAM_RGB = 2, PAM_RGBA = 3, PAM_GRAYSCALE_ALPHA = 4, PAM_SLIDE = 5 };

// The header lines after "P7", by first letter; E (ENDHDR) ends them. The five values start at 0
// and must all be set. An open failure leaves its message in text_buffer for the caller.
static int read_pam_header_lines(FILE* f, int* width, int* height, int* depth, int* maximum, int* tuple) {
    *width = *height = *depth = *maximum = *tuple = 0;
    char line[kHeaderLineSize];
    if (!read_pnm_header_line(f, line)) return 0;
    if (line[0] != 'P' || line[1] != '7') {
        report_message("!not a PAM file");
        return 0;
    }
    for (;;) {
        if (!read_pnm_header_line(f, line)) break;
        if (line[0] == 'E') break;
        switch (line[0]) {
        case 'W': std::sscanf(line, "WIDTH %d", width); break;
        case 'H': std::sscanf(line, "HEIGHT %d", height); break;
        case 'D': std::sscanf(line, "DEPTH %d", depth); break;
        case 'M': std::sscanf(line, "MAXVAL %d", maximum); break;
        case 'T':
            if (!std::strcmp(line, "TUPLTYPE GRAYSCALE")) *tuple = PAM_GRAYSCALE;
            else if (!std::strcmp(line, "TUPLTYPE RGB")) *tuple = PAM_RGB;
            else if (!std::strcmp(line, "TUPLTYPE RGBA") || !std::strcmp(line, "TUPLTYPE RGB_ALPHA")) *tuple = PAM_RGBA;
            else if (!std::strcmp(line, "TUPLTYPE GRAYSCALE_ALPHA")) *tuple = PAM_GRAYSCALE_ALPHA;
            else if (!std::strcmp(line, "TUPLTYPE SLIDE")) *tuple = PAM_SLIDE;
            break;
        default: report_formatted_string("!unknown header entry `%s'", line); return 0;
        }
    }
    if (*width == 0 || *height == 0 || *depth == 0 || *maximum == 0 || *tuple == 0) {
        report_message("!can't understand header information");
        return 0;
    }
    return 1;
}

static int tuple_samples(int tuple) {
    switch (tuple) {
    case PAM_GRAYSCALE:
    case PAM_SLIDE: return 1;
    case PAM_GRAYSCALE_ALPHA: return 2;
    case PAM_RGB: return 3;
    default: return 4;
    }
}

// Samples are single bytes. SLIDE s: all four channels 255 − s. GRAYSCALE_ALPHA: grey and alpha.
// GRAYSCALE g: mode 1 grey g with alpha 255 − g, mode 0 all four 255 − g. RGB(A): under anaglyph
// stereo (without anagtex) grey (r + g + b) × 21846 / 65536, which is (r + g + b) / 3 in 16-bit
// fixed point; alpha × opacity rounded, low eight bits kept.
unsigned char* read_pam_stream(FILE* f, const char* name, int* width, int* height, int mode, double opacity) {
    int w, h, depth, maximum, tuple;
    if (!read_pam_header_lines(f, &w, &h, &depth, &maximum, &tuple)) return nullptr;
    if (w > kMaxImageEdge || h > kMaxImageEdge) {
        report_message("!image too large");
        return nullptr;
    }
    // A negative size, a depth that is not the tuple type's, or two-byte samples would be read
    // out of step with the file.
    if (w < 1 || h < 1 || depth != tuple_samples(tuple) || maximum < 1 || maximum > 255) {
        report_message("!can't understand header information");
        return nullptr;
    }
    const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
    unsigned char* rgba = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!rgba) {
        report_message("!can't get memory in load_pam ()");
        return nullptr;
    }
    if (params.verbose >= 2)
        print_format("loading %dx%dx%d PAM image of type %d/%d\n", w, h, depth, maximum, tuple);
    const bool keep_colour = image_reader_hooks.anaglyph_textures && image_reader_hooks.anaglyph_textures();
    if ((tuple == PAM_RGB || tuple == PAM_RGBA) && keep_colour) print_text("loading anaglyph texture\n");
    const bool grey_colours = anaglyph_mode && !keep_colour;
    std::vector<unsigned char> row(static_cast<size_t>(w) * depth);
    for (int y = 0; y < h; y++) {
        if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
            report_short(name);
            std::free(rgba);
            return nullptr;
        }
        const size_t base = static_cast<size_t>(h - 1 - y) * w;
        const unsigned char* p = row.data();
        for (int x = 0; x < w; x++, p += depth) {
            uint32_t word;
            switch (tuple) {
            case PAM_SLIDE: {
                unsigned v = 255u - p[0];
                word = pack_pixel(v, v, v, v);
                break;
            }
            case PAM_GRAYSCALE_ALPHA: word = pack_pixel(p[0], p[0], p[0], p[1]); break;
            case PAM_GRAYSCALE: {
                unsigned v = 255u - p[0];
                word = mode == 1 ? pack_pixel(p[0], p[0], p[0], v) : pack_pixel(v, v, v, v);
                break;
            }
            default: {
                unsigned r = p[0], g = p[1], b = p[2];
                unsigned a = tuple == PAM_RGBA ? p[3] : 255u;
                if (grey_colours) r = g = b = (r + g + b) * 21846u / 65536u;
                a = static_cast<unsigned>(round_to_int(a * opacity)) & 255u;
                word = pack_pixel(r, g, b, a);
                break;
            }
            }
            store_pixel(rgba, base + x, word);
        }
    }
    *width = w;
    *height = h;
    return rgba;
}

unsigned char* load_pam(const char* name, int* width, int* height, int mode, double opacity) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name, "rb", &f)) {
        std::snprintf(text_buffer, sizeof text_buffer, "!can't open image file `%s'", name);
        return nullptr;
    }
    unsigned char* rgba = read_pam_stream(f, name, width, height, mode, opacity);
    std::fclose(f);
    return rgba;
}

unsigned char* load_pam_plain(const char* name, int* width, int* height) { return load_pam(name, width, height, 0, 1.0); }

unsigned char* load_pam_with_opacity(const char* name, int* width, int* height, double opacity) {
    return load_pam(name, width, height, 0, opacity);
}

// ---- PIX and MATTE ----

// Header: five big-endian 16-bit words (width, height, two skipped, bits per pixel). Then runs: a
// count byte and a colour (PIX: bytes c0 c1 c2 giving blue, green, red; MATTE: one grey byte),
// rows one after another. A run that would pass the end of its row is refused, not clipped: the
// file is out of step with its header.
unsigned char* read_pix_stream(FILE* f, const char* name, int* width, int* height, bool rgba, int red, int green,
                               int blue, int transparent) {
    unsigned char header[10];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) {
        report_formatted_string("!file `%s' is not a PIX or MATTE file", name);
        return nullptr;
    }
    const int w = (header[0] << 8) | header[1], h = (header[2] << 8) | header[3];
    const int bits = (header[8] << 8) | header[9];
    if (bits != 8 && bits != 24) {
        report_formatted_string("!file `%s' is not a PIX or MATTE file", name);
        return nullptr;
    }
    const bool pix = bits == 24;
    print_text(pix ? "Image is 24-bit PIX.\n" : "Image is 8-bit MATTE.\n");
    if (!edge_acceptable(w, h)) return nullptr;
    unsigned char* out = new_buffer(static_cast<size_t>(w) * h, rgba ? 4 : 3);
    if (!out) return nullptr;
    std::vector<uint32_t> line(static_cast<size_t>(w));
    const int run_bytes = pix ? 4 : 2;
    int clear = 0;
    for (int y = 0; y < h; y++) {
        int filled = 0;
        while (filled < w) {
            unsigned char run[4];
            if (std::fread(run, 1, run_bytes, f) != static_cast<size_t>(run_bytes)) {
                report_short(name);
                std::free(out);
                return nullptr;
            }
            const int count = run[0];
            if (count > w - filled) {
                report_format("!run of %d pixels passes the end of row %d in `%s'", count, y, name);
                std::free(out);
                return nullptr;
            }
            const uint32_t word = pix ? pack_pixel(run[3], run[2], run[1], 255) : pack_pixel(run[1], run[1], run[1], 255);
            for (int k = 0; k < count; k++) line[filled++] = word;
        }
        for (int x = 0; x < w; x++) {
            uint32_t word = line[x];
            const unsigned r = (word >> pixel_shift_red) & 255u, g = (word >> pixel_shift_green) & 255u,
                           b = (word >> pixel_shift_blue) & 255u;
            if (rgba) {
                if (transparent && static_cast<int>(r) == red && static_cast<int>(g) == green &&
                    static_cast<int>(b) == blue) {
                    word = pack_pixel(r, g, b, 0);
                    clear++;
                }
                store_pixel(out, static_cast<size_t>(h - 1 - y) * w + x, word);
            } else {
                unsigned char* p = out + 3 * (static_cast<size_t>(y) * w + x);
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
            }
        }
    }
    if (params.verbose) print_format("file of size %dx%d read (%d trans).\n", w, h, clear);
    *width = w;
    *height = h;
    return out;
}

static unsigned char* load_pix(const char* name, int* width, int* height, bool rgba, int red, int green, int blue,
                               int transparent) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name, "rb", &f)) {
        report_formatted_string("!can't open file `%s'", name);
        return nullptr;
    }
    unsigned char* pixels = read_pix_stream(f, name, width, height, rgba, red, green, blue, transparent);
    std::fclose(f);
    return pixels;
}

unsigned char* load_pix_image(const char* name, int* width, int* height) {
    return load_pix(name, width, height, false, 0, 0, 0, 0);
}

unsigned char* load_pix_transparent(const char* name, int* width, int* height, int red, int green, int blue,
                                    int transparent) {
    return load_pix(name, width, height, true, red, green, blue, transparent);
}

// ---- showpnm ----

// P6 and P5 rows become RGBA with alpha 255; a P4 bit (most significant first) set is opaque
// black, clear is white with alpha 0. The image's top-left corner sits at (−w/2, h/2) of an
// orthographic view of the whole window centred on the origin.
static unsigned long picture_frame = 0;
static bool picture_drawn = false;

bool view_front_buffer_holds_picture() { return picture_drawn && picture_frame == frames_presented; }

// Draws a PNM file into the front buffer of the view window (graphics only); 1 on success.
static int draw_pnm_file(const char* name, int word_count) {
    if (!graphics_enabled) return 0;
    if (word_count < 1 || word_count > 3) {
        report_message("!Wrong number of arguments.");
        return 0;
    }
    FILE* f = nullptr;
    int w, h, format;
    if (!open_pnm_file(&f, name, &w, &h, &format)) return 0;
    select_view_window();
    // The picture covers the whole window whatever a stereo frame, a viewport, scissor or eye
    // mask left set, and all of that is as it was afterwards. Rows are placed in window
    // coordinates, past the viewport, so a row that starts left of the window is drawn in part,
    // not dropped.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_FRONT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The pixels go over the scene whatever its depth buffer, texture or fog hold.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The window as the display has it: a side-by-side frame records half its width as the view's.
    const double ww = glutGet(GLUT_WINDOW_WIDTH), wh = glutGet(GLUT_WINDOW_HEIGHT);
    const size_t in_bytes = format == 6 ? 3u * w : format == 5 ? static_cast<size_t>(w) : (w + 7u) / 8u;
    std::vector<unsigned char> in(in_bytes);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    int status = 1;
    for (int y = 0; y < h; y++) {
        if (std::fread(in.data(), 1, in_bytes, f) != in_bytes) {
            report_short(name);
            status = 0;
            break;
        }
        for (int x = 0; x < w; x++) {
            if (format == 6) row[x] = pack_pixel(in[3 * x], in[3 * x + 1], in[3 * x + 2], 255);
            else if (format == 5) row[x] = pack_pixel(in[x], in[x], in[x], 255);
            else row[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? pack_pixel(0, 0, 0, 255) : pack_pixel(255, 255, 255, 0);
        }
        glWindowPos2d(ww / 2 - w / 2.0, wh / 2 + h / 2.0 - y);
        glDrawPixels(w, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    }
    glFlush();
    std::fclose(f);
    glPopAttrib();
    picture_drawn = true;
    picture_frame = frames_presented;
    return status;
}

static int showpnm_command(char argv[][kWordSize], int*, double*, unsigned char*, int count) {
    std::snprintf(text_buffer, sizeof text_buffer, "show image %s", argv[1]);
    if (graphics_enabled) draw_pnm_file(argv[1], count);
    return 1;
}

void register_showpnm_commands() { register_command("showpnm", showpnm_command); }
