// Owns the imgout settings, the view's image and depth files and the retired gentrace word; the
// writers never touch the knot, and every path out frees its buffers and leaves the view current.
#include "export/image_files.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "export/image_encoders.h"
#include "io/byte_order.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "scenery/image_readers.h"
#include "ui/camera/camera.h"
#include "ui/windows/windows.h"

// "PPM" ... "JP2"
static const char* const image_format_names[kImageFormatCount] = {"PPM", "PGM", "RAW", "BMP", "JPG",
                                                           "PNG", "TIF", "GIF", "JP2"};
// The three tables are parallel and share one index, the bit position of the format code. Entry 5
// is PNG in each of them because its code is 32, or 1 << 5. A new format has to go into all three
// at the same place.
static const char* const format_message_names[kImageFormatCount] = {"PPM", "PGM", "RAW", "BMP", "JPEG",
                                                                    "PNG", "TIFF", "GIF", "JPEG 2000"};
static const char* const format_suffixes[kImageFormatCount] = {".ppm", ".pgm", ".raw", ".bmp", ".jpg",
                                                               ".png", ".tif", ".gif", ".jp2"};

// The format for names without a known suffix. A suffix on the file name overrides it for that one
// file.
static int image_format = IMAGE_PNG;
int image_squish = 1;
double jpeg_quality = 0.75;
// Signed distances from the world origin along the viewing direction, positive toward the viewer.
// With 5 and -5 the depth map spans 10 units centred on the origin.
static double depth_near = 5.0;
static double depth_far = -5.0;
// 0 view, 1 control panel, 2 command window.
static int image_source_window = 0;

// Turns a one-bit code into its table index, so 32 gives 5. Zero, a combination of bits or a bit
// past the table gives -1, which callers must handle before indexing.
int image_format_index(int code) {
    for (int k = 0; k < kImageFormatCount; k++)
        if (code == 1 << k) return k;
    return -1;
}

// Picks the code from the file name's ending, ignoring case: "knot.GIF" matches entry 7 and gives
// 1 << 7 = 128. Just the three-letter names of image_format_names count, so a name ending in
// ".tiff" gets the fallback.
int image_format_from_name(const std::string& name, int fallback) {
    for (int k = 0; k < kImageFormatCount; k++) {
        std::string suffix = std::string(".") + image_format_names[k];
        if (ends_with_nocase(name, suffix.c_str())) return 1 << k;
    }
    return fallback;
}

// Returns the code of the first name that the word abbreviates, or 0 when there is none. PNGT has
// an entry of its own so that *retired can be set while the code is still PNG. The retired pointer
// may be null.
int parse_image_format_word(const char* word, bool* retired) {
    struct Name {
        const char* name;
        int code;
    };
    // Prefixes are tried in this order, so "P" is PPM, "J" JPEG and "T" TIFF.
    static const Name names[] = {{"PPM", IMAGE_PPM},  {"PGM", IMAGE_PGM},  {"RAW", IMAGE_RAW}, {"PNG", IMAGE_PNG},
                                 {"PNGT", IMAGE_PNG}, {"TIFF", IMAGE_TIFF}, {"TIF", IMAGE_TIFF}, {"JPEG", IMAGE_JPEG},
                                 {"JPG", IMAGE_JPEG}, {"BMP", IMAGE_BMP},  {"JP2", IMAGE_JP2}, {"GIF", IMAGE_GIF}};
    if (retired) *retired = false;
    for (const Name& n : names)
        if (match_abbrev_nocase(word, n.name)) {
            if (retired) *retired = std::strcmp(n.name, "PNGT") == 0;
            return n.code;
        }
    return 0;
}

// The caller owns the result and releases it with std::free. The pixels come from the current GLUT
// window, so that window must be selected first. Rows arrive bottom row first, as GL delivers
// them.
unsigned char* read_frame_buffer(int* width, int* height, unsigned int buffer, unsigned int format) {
    int window_w = glutGet(GLUT_WINDOW_WIDTH), window_h = glutGet(GLUT_WINDOW_HEIGHT);
    // Passing 0 asks for the full window, and the size actually used is handed back through the
    // same pointers.
    if (*width < 1 || *width >= window_w) *width = window_w;
    if (*height < 1 || *height >= window_h) *height = window_h;
    // The size in 64 bits: a window of any size never wraps the count.
    uint64_t bytes = static_cast<uint64_t>(*width > 0 ? *width : 0) * static_cast<uint64_t>(*height > 0 ? *height : 0) * 4u;
    // A window without area takes the same null path as a failed allocation. The limit test
    // matters where size_t is narrower than 64 bits, since the cast would otherwise cut the count.
    void* memory = bytes > 0 && bytes <= std::numeric_limits<size_t>::max() ? std::calloc(static_cast<size_t>(bytes), 1) : nullptr;
    if (!memory) {
        print_text("can't get memory for buffer");
        return nullptr;
    }
    // GL pads rows to 4 bytes by default. A 3-byte format at width 5 would then take 16 bytes a
    // row instead of 15, and callers that index by width would read skewed rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Waits until all drawing issued so far is complete before the pixels are fetched.
    glFinish();
    glReadBuffer(buffer);
    glReadPixels(0, 0, *width, *height, format, GL_UNSIGNED_BYTE, memory);
    return static_cast<unsigned char*>(memory);
}

// Blocks are summed in 32 bits: 255 * squish^2 stays far below the limit for any squish that
// leaves 8 rows of a window.
void squish_rgba_image(unsigned char* rgba, int width, int height, int squish) {
    // A factor of 1 or less leaves the image untouched, alpha included.
    if (squish <= 1) return;
    // Division drops the remainder: a width of 805 with squish 2 gives 402 columns, and the last
    // input column is ignored. Afterwards the rows lie w pixels apart, not width, so callers must
    // compute the same w and h to find them.
    int w = width / squish, h = height / squish;
    unsigned area = static_cast<unsigned>(squish) * static_cast<unsigned>(squish);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = j * squish; y < (j + 1) * squish; y++)
                for (int x = i * squish; x < (i + 1) * squish; x++) {
                    const unsigned char* p = rgba + 4 * (static_cast<size_t>(y) * width + x);
                    for (int c = 0; c < 3; c++) sum[c] += p[c];
                }
            // Output (i, j) lies at or before every input pixel it reads later, so in place is safe.
            unsigned char* out = rgba + 4 * (static_cast<size_t>(j) * w + i);
            // The mean is cut down, not rounded: a 2 by 2 block of 255, 255, 255 and 254 sums to
            // 1019 and gives 254.
            for (int c = 0; c < 3; c++) out[c] = static_cast<unsigned char>(sum[c] / area);
            out[3] = 255;
        }
}

static const char* const window_labels[3] = {"View", "Control Panel", "Command"};

// The GLUT window of a slot, or 0 when that window is not open.
static int window_of_slot(int slot) {
    // 0 can stand for "no window" because GLUT numbers its windows from 1.
    if (slot < 0 || slot > 2 || !window_table[slot].open || window_table[slot].id == no_window_id) return 0;
    return window_table[slot].id;
}

// The buffer that holds what the current window shows. Under X11 a double-buffered window's front
// buffer cannot be read back (Mesa gives zeros), so the view is drawn again and the back buffer,
// which keeps the frame just swapped, is read; a single-buffered window is read from the front.
static GLenum shown_frame_buffer() {
    // A picture drawn straight into the front buffer (showpnm) is what the view shows: redrawing
    // the scene into the back buffer would lose it.
    if (image_source_window == VIEW_WINDOW && view_front_buffer_holds_picture()) return GL_FRONT;
    GLboolean double_buffer = GL_FALSE;
    // This asks the current GL context, so the caller must already have made the source window
    // current.
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffer);
    if (!double_buffer) return GL_FRONT;
    // The redraw applies to the view alone. For the other two windows the back buffer is read as
    // it stands.
    if (image_source_window == VIEW_WINDOW && display_function) {
        // The scope covers just the redraw and has ended before the caller reads any pixels.
        SceneCaptureScope capture;
        display_function();
    }
    return GL_BACK;
}

// With an item size of 1, fwrite returns the bytes written, so a short write, as on a full disk,
// comes back as false.
static bool write_all(FILE* f, const void* data, size_t bytes) { return std::fwrite(data, 1, bytes, f) == bytes; }

// The writers; both return silently without graphics.
static void write_view_image(std::string name, int format_code, int squish) {
    if (!graphics_enabled) return;
    int k = image_format_index(format_code);
    if (k < 0) k = image_format_index(IMAGE_PNG);
    int window = window_of_slot(image_source_window);
    if (!window) {
        report_format("!the %s window is not open", window_labels[image_source_window]);
        select_view_window();
        return;
    }
    glutSetWindow(window);
    unsigned char* pixels = nullptr;
    FILE* f = nullptr;
    // The loop runs once. It exists so that a break from any step lands on the common cleanup
    // below, which frees the pixels and selects the view again.
    do {
        // Must come before the divisions by squish further down.
        if (squish < 1) {
            report_format("!bad value of %d for squish", squish);
            break;
        }
        int width = 0, height = 0;
        // The zero sizes ask for the whole window. shown_frame_buffer is an argument, so its
        // redraw is finished before read_frame_buffer starts to read.
        pixels = read_frame_buffer(&width, &height, shown_frame_buffer(), GL_RGBA);
        if (!pixels) break;
        int w = width / squish, h = height / squish;
        // Both sides must keep at least 8 pixels. An 800 by 600 window accepts squish 75, giving
        // 10 by 8, and refuses 76, where 600 / 76 is 7.
        if (w < 8 || h < 8) {
            report_format("!value of squish (%d) is absurdly large!", squish);
            break;
        }
        if (!ends_with_nocase(name, format_suffixes[k])) name += format_suffixes[k];
        print_format("outputting view window as a %s image\n", format_message_names[k]);
        // Opened only after the squish, the pixels and the size have passed their checks, so a
        // refused request does not touch an existing file.
        if (!open_file_on_search_path(name.c_str(), "wb", &f)) break;
        if (squish != 1) {
            print_format("squishing image by factor of %d ... ", squish);
            squish_rgba_image(pixels, width, height, squish);
        }
        print_text("saving image ... ");
        // Rows from the top: the frame buffer was read bottom row first.
        auto row = [&](int r) { return pixels + 4 * static_cast<size_t>(h - 1 - r) * w; };
        bool ok = true;
        // These three formats are written here without an encoder. RAW gets no header at all, just
        // RGB bytes, so whoever reads it must know the width and height.
        if (format_code == IMAGE_PPM || format_code == IMAGE_RAW || format_code == IMAGE_PGM) {
            if (format_code == IMAGE_PPM) ok = std::fprintf(f, "P6\n%d %d\n255\n", w, h) > 0;
            if (format_code == IMAGE_PGM) ok = std::fprintf(f, "P5\n%d %d\n255\n", w, h) > 0;
            int bytes_per_pixel = format_code == IMAGE_PGM ? 1 : 3;
            std::vector<unsigned char> line(static_cast<size_t>(w) * bytes_per_pixel);
            // One line buffer is reused for all rows, and the first short write ends the loop.
            for (int r = 0; r < h && ok; r++) {
                const unsigned char* p = row(r);
                for (int x = 0; x < w; x++, p += 4) {
                    if (bytes_per_pixel == 1) {
                        line[x] = grey_level(p[0], p[1], p[2]);
                    } else {
                        line[3 * x] = p[0];
                        line[3 * x + 1] = p[1];
                        line[3 * x + 2] = p[2];
                    }
                }
                ok = write_all(f, line.data(), line.size());
            }
        } else {
            std::vector<unsigned char> rgb;
            // The encoders want the whole image at once, which takes a second large buffer.
            // Running out of memory here is reported and leaves through the cleanup, as the file
            // is already open.
            try {
                rgb.resize(static_cast<size_t>(w) * 3 * h);
            } catch (const std::bad_alloc&) {
                report_message("!can't get memory for the image");
                break;
            }
            for (int r = 0; r < h; r++) {
                const unsigned char* p = row(r);
                unsigned char* q = &rgb[static_cast<size_t>(r) * w * 3];
                for (int x = 0; x < w; x++, p += 4, q += 3) std::memcpy(q, p, 3);
            }
            std::unique_ptr<ImageEncoder> encoder = make_image_encoder(format_code, jpeg_quality);
            // A null encoder, returned for a code that make_image_encoder does not know, counts as
            // a failed write.
            ok = encoder && encoder->encode(f, rgb.data(), w, h);
        }
        // finish_output is called on success and failure alike and gets ok to tell them apart. The
        // stream is finished with after this, so f is cleared to keep the cleanup from handling it
        // a second time.
        bool written = finish_output(f, ok);
        f = nullptr;
        if (!ok) report_formatted_string("!could not write the image to `%s'", name.c_str());
        if (!written) break;
        print_formatted_string("Done!\nimage written to file `%s'\n", name.c_str());
    } while (false);
    // Reached with an open file when the RGB buffer could not be allocated.
    if (f) discard_output(f);
    std::free(pixels);
    select_view_window();
}

// The name chooses the kind: ".fdm" gives floating point values, anything else an 8-bit grey PGM,
// with ".pgm" added if absent. This works on the view window whatever source window is set for
// images.
static void write_depth_image(std::string name) {
    if (!graphics_enabled || !view_window_live()) return;
    bool float_map = ends_with_nocase(name, ".fdm");
    if (!float_map && !ends_with_nocase(name, ".pgm")) name += ".pgm";
    select_view_window();
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    matrices_stale = 1;
    // The viewing direction points from the far plane toward the viewer.
    double near_world[3], far_world[3], origin_window[3], zero[3] = {0, 0, 0};
    // A view that cannot be inverted has no viewing direction and so no depth range to map.
    if (!screen_to_world(width / 2.0, height / 2.0, 0.0, near_world) ||
        !screen_to_world(width / 2.0, height / 2.0, 1.0, far_world)) {
        report_message("!the view cannot be inverted: no depth map written");
        return;
    }
    // Points from the far plane to the near plane through the window's centre. Scaled to length 1,
    // it makes depth_near and depth_far plain distances in world units.
    Vec3 direction = {near_world[0] - far_world[0], near_world[1] - far_world[1], near_world[2] - far_world[2]};
    double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0) direction = {direction.x / length, direction.y / length, direction.z / length};
    double near_point[3] = {direction.x * depth_near, direction.y * depth_near, direction.z * depth_near};
    double far_point[3] = {direction.x * depth_far, direction.y * depth_far, direction.z * depth_far};
    double near_window[3], far_window[3];
    // Projecting both range points gives their window depths, which are the same scale as the
    // values glReadPixels returns. The origin is projected just for the verbose line.
    if (!world_to_screen(near_point, near_window) || !world_to_screen(far_point, far_window) ||
        !world_to_screen(zero, origin_window)) {
        report_message("!the view cannot map the depth range: no depth map written");
        return;
    }
    double near_depth = near_window[2], far_depth = far_window[2];
    if (params.verbose >= 2)
        print_format("depths %f %f %f    %f %f %f    near = %f, far = %f\n", far_depth, origin_window[2], near_depth,
                     direction.x, direction.y, direction.z, depth_near, depth_far);
    uint64_t count = static_cast<uint64_t>(width > 0 ? width : 0) * static_cast<uint64_t>(height > 0 ? height : 0);
    // The count is checked against the limit divided by sizeof(float), because calloc needs the
    // byte size to fit as well.
    float* depth = count > 0 && count <= std::numeric_limits<size_t>::max() / sizeof(float)
                       ? static_cast<float*>(std::calloc(static_cast<size_t>(count), sizeof(float)))
                       : nullptr;
    if (!depth) {
        report_message("!can't get memory");
        return;
    }
    // The depth of the frame just drawn (see shown_frame_buffer: the view is drawn again first).
    GLboolean double_buffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffer);
    // The depth values have to belong to the current view, so it is drawn once more before they
    // are read.
    if (double_buffer && display_function) {
        SceneCaptureScope capture;
        display_function();
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "wb", &f)) {
        std::free(depth);
        return;
    }
    bool ok = true;
    // The float file holds the magic word, width, height, the near and far distances, their two
    // window depths, and then one value per pixel with the top row first. Readers depend on this
    // order.
    if (float_map) {
        uint32_t magic = 0x5158444du;  // "QXDM"
        uint32_t w32 = static_cast<uint32_t>(width), h32 = static_cast<uint32_t>(height);
        write_be_u32(&magic, f);
        write_be_u32(&w32, f);
        write_be_u32(&h32, f);
        write_be_double_f32(&depth_near, f);
        write_be_double_f32(&depth_far, f);
        write_be_double_f32(&near_depth, f);
        write_be_double_f32(&far_depth, f);
        for (int r = height - 1; r >= 0; r--)
            for (int x = 0; x < width; x++) {
                // Fractions go out unclamped here, so points outside the near to far range keep
                // their values; the PGM branch limits them to 0..1.
                double v = depth_fraction(depth[static_cast<size_t>(r) * width + x], near_depth, far_depth);
                write_be_double_f32(&v, f);
            }
        // The single writes are not checked one by one. The stream's error flag stays set once a
        // write has failed, so one test at the end covers them all.
        ok = !std::ferror(f);
    } else {
        ok = std::fprintf(f, "P5\n%d %d\n255\n", width, height) > 0;
        std::vector<unsigned char> line(static_cast<size_t>(width));
        for (int r = height - 1; r >= 0 && ok; r--) {
            for (int x = 0; x < width; x++) {
                double v = depth_fraction(depth[static_cast<size_t>(r) * width + x], near_depth, far_depth);
                // The negated test also catches NaN, for which every comparison is false. Written
                // as v > 1.0 it would let NaN through to the conversion to a byte.
                if (!(v <= 1.0)) v = 1.0;  // nearer than the near point (or an empty range): white
                if (v < 0.0) v = 0.0;
                // With v now in 0..1 the product fits a byte: 0.2 gives 51 and 1 gives 255.
                line[x] = static_cast<unsigned char>(round_to_int(v * 255));
            }
            ok = write_all(f, line.data(), line.size());
        }
    }
    bool written = finish_output(f, ok);
    std::free(depth);
    if (!ok) report_formatted_string("!could not write the depth buffer to `%s'", name.c_str());
    if (!written) return;
    print_formatted_string(float_map ? "Floating point depth buffer written to file `%s'\n"
                                     : "Depth buffer written to file `%s'\n",
                           name.c_str());
}

// Rows are packed without padding, three bytes a pixel: at width 4, pixel (2, 1) starts at byte 6
// + 12 = 18. No bounds are checked, so x and y must lie inside the image.
unsigned char* rgb_image_pixel(RgbImage* image, int x, int y) {
    return image->pixels + 3 * static_cast<size_t>(x) + 3 * static_cast<size_t>(image->width) * y;
}

int write_rgb_image_png(RgbImage*, FILE*) {
    report_message("!option not supported");
    return 0;
}

// A depth-range word: a number, or "min"/"max" and an offset added to the knot's smallest or
// largest z. False (after a message) when the knot has no beads to measure.
static bool depth_range_value(const char* word, double* out) {
    // Just the first three letters are compared, and the rest of the word is the offset. With a
    // largest z of 2, "max0.5" gives 2.5, and a bare "max" gives 2.
    bool lowest = std::strncmp(word, "min", 3) == 0, highest = std::strncmp(word, "max", 3) == 0;
    int iv = 0;
    double offset = 0;
    if (!lowest && !highest) {
        parse_argument_value(word, &iv, out);
        return true;
    }
    // Plain numbers have returned by now, so they work without a knot.
    if (knot.bead_count < 1) {
        report_message("!no beads: min and max need a knot");
        return false;
    }
    if (word[3]) parse_argument_value(word + 3, &iv, &offset);
    Vec3 top, bottom;
    bounding_box(&top, &bottom);
    *out = (lowest ? bottom.z : top.z) + offset;
    return true;
}

// The first word selects a setting; a word that matches none is taken as the file name. Words
// count from 1 but ints and doubles from 0, so the value of word 2 is ints[1]. It returns 1 even
// when a write fails, so failures show up only as messages.
static int imgout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* first = argument_word(argv, 1, argc);
    if (argc == 0) {
        int k = image_format_index(image_format);
        write_view_image(std::string("knot-pict") + format_suffixes[k < 0 ? 5 : k], image_format, image_squish);
        return 1;
    }
    if (std::strcmp(first, "squish") == 0) {
        // Stored as given. The lower limit is tested in write_view_image, when an image is
        // written.
        if (argc >= 2) image_squish = ints[1];
        print_formatted_int("Image output squishing factor set to %d.\n", image_squish);
        return 1;
    }
    if (std::strcmp(first, "format") == 0) {
        if (argc >= 2) {
            bool retired = false;
            int code = parse_image_format_word(argv[2], &retired);
            if (!code) {
                report_message("!unrecognized format, choose one of: png tif jpg ppm pgm raw jp2 bmp gif");
                return 1;
            }
            if (retired) report_message("!option `PNGT' no longer available, using PNG");
            // Reached only for a recognised word, so a bad one leaves the former format in force.
            image_format = code;
        }
        print_formatted_string("current image format is `%s'\n", image_format_names[image_format_index(image_format)]);
        return 1;
    }
    if (std::strcmp(first, "quality") == 0) {
        if (argc >= 2) {
            double q = doubles[1];
            // Written as a negated range so that NaN is refused too.
            if (!(q >= 0 && q <= 100)) {
                report_message("!quality out of range, valid range is from 0 to 100");
                return 1;
            }
            jpeg_quality = q / 100;
        }
        print_formatted_double("current JPG image quality is %.0f\n", jpeg_quality * 100);
        return 1;
    }
    if (std::strcmp(first, "depth") == 0) {
        // The word count picks the action: "depth" alone prints the range, one more word writes a
        // depth file of that name, and two more set near and far.
        if (argc == 1) {
            print_format("near = %f, far = %f\n", depth_near, depth_far);
        } else if (argc == 2) {
            write_depth_image(argv[2]);
        } else if (argc == 3) {
            double near_value = 0, far_value = 0;
            // Both values go to locals first, so if the second fails the old range stays whole. A
            // "min" or "max" is turned into a number now and does not follow later changes of the
            // knot.
            if (!depth_range_value(argv[2], &near_value) || !depth_range_value(argv[3], &far_value)) return 1;
            if (near_value == far_value) {
                report_message("!Values of near and far must be different.");
                return 1;
            }
            depth_near = near_value;
            depth_far = far_value;
            print_format("near = %f, far = %f\n", depth_near, depth_far);
        }
        return 1;
    }
    if (std::strcmp(first, "window") == 0 && argc == 2) {
        static const char* const names[3] = {"view", "cpanel", "command"};
        int slot = -1;
        // The first match wins, so "c" means cpanel, and command needs at least "co".
        for (int s = 0; s < 3 && slot < 0; s++)
            if (match_abbrev_nocase(argv[2], names[s])) slot = s;
        if (slot < 0) report_message("!invalid window name, use one of: view cpanel command");
        else image_source_window = slot;
        print_format("will output %s window\n", window_labels[image_source_window]);
        return 1;
    }
    // The suffix and the optional second word hold for this image alone. "a.jpg 2" writes a JPEG
    // at half size and leaves image_format and image_squish as they were.
    int code = image_format_from_name(first, image_format);
    int squish = argc >= 2 ? ints[1] : image_squish;
    (void)types;
    write_view_image(first, code, squish);
    return 1;
}

static int gentrace_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!This command is currently unavailable.");
    return 1;
}

void register_image_file_commands() {
    register_command("imgout", imgout_command);
    register_command("gentrace", gentrace_command);
}
