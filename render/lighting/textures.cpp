// Owns the knot's texture image, its GL object and modes, the per-component repeats and the
// texture and teximage commands; the image readers and the frame-buffer read are reached through
// image_hooks.
#include "render/lighting/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "render/colour/colour.h"
#include "render/scene/image_hooks.h"
#include "render/lighting/surface_effects.h"

// Turns pixels from a checkerboard, an image file, the front buffer or a row-painted image into
// the one mipmapped GL texture object used for the knot, and keeps the modes it is drawn with.
// Each source leaves a malloc'd buffer in texture_image with its size and alpha flag, then
// rebind_texture uploads it, applies the modes and frees the buffer. So texture_image is non-null
// only between producing an image and uploading it, and mode changes act on the GL state alone.
// The teximage command paints a separate image that reaches GL only through its apply step.
static void texture_set_modes();

// Owned here and released with std::free, so whatever fills it must hand over malloc'd memory,
// packed at three bytes a pixel, or four when texture_has_alpha is set.
unsigned char* texture_image = nullptr;
int texture_width = 128, texture_height = 128;
unsigned char texture_has_alpha = 0;
unsigned texture_object = 0;
float texture_env_mode = GL_MODULATE;
// 2 takes coordinates from the per-component repeats; 4, 8 and 16 let GL generate them as object
// linear, eye linear and sphere map.
int texture_gen_mode = 16;
// The last repeats asked for, kept unresolved (0 and -1 have the meanings set_uv_inc gives them)
// so that each upload in mode 2 can work them out again.
int texture_repeat_u = 0;
static int texture_repeat_v = 0;
// Handed to the PAM reader at load time, so a change shows only in a .pam file read afterwards,
// not in the texture already uploaded.
static double pam_opacity = 1.0;
static int save_texture_flag = 0;
unsigned char texture_on = 0;
// Painted by teximage and kept apart from texture_image, which every upload frees; painting can
// therefore go on after an apply.
static TexImage tex_image;

void free_texture_image() {
    std::free(texture_image);
    texture_image = nullptr;
}

// Returns the new object's name and leaves it bound, which lets the caller set further parameters
// on it. The pixels are only read, so the caller still owns them.
unsigned make_mipmapped_texture(const unsigned char* pixels, int width, int height, unsigned format) {
    GLuint name = 0;
    // Rows are packed without padding, while GL by default expects each to start on a multiple of
    // four bytes: a 5 pixel RGB row takes 15 bytes, and GL would step 16 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter samples between mipmap levels, so the texture needs the full set that
    // gluBuild2DMipmaps makes; that call also rescales sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, format, GL_UNSIGNED_BYTE, pixels);
    return name;
}

unsigned make_mipmapped_rgb_texture(const unsigned char* pixels, int width, int height) {
    return make_mipmapped_texture(pixels, width, height, GL_RGB);
}

// Squares of 8 x 8 pixels: the pixel (x, y) is white where bit 3 of x differs from bit 3 of y.
int make_checkerboard(char argv[][260], int* ints, int count) {
    free_texture_image();
    int w = 128, h = 128;
    if (count == 3) {
        w = ints[1];
        h = ints[2];
    } else if (count == 2) {
        w = h = ints[1];
    }
    // The upper bound also keeps the byte count modest: 8192 x 8192 x 3 is about 201 million.
    if (w < 1 || w > 8192 || h < 1 || h > 8192) {
        report_format("Values of %d for width and/or %d for height are absurd.", w, h);
        return 0;
    }
    if (params.verbose) print_format("Making a checkerboard texture of size %dx%d pixels.\n", w, h);
    texture_image = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * h * 3));
    if (!texture_image) {
        report_message("!can't get memory for the texture");
        return 0;
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // At x = 8, y = 0 the XOR is 8, giving white; at x = 8, y = 8 it is 0, giving black.
            // The pattern starts black at the origin.
            unsigned char v = ((x ^ y) & 8) ? 255 : 0;
            unsigned char* p = texture_image + (static_cast<size_t>(y) * w + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    texture_width = w;
    texture_height = h;
    texture_has_alpha = 0;
    return 1;
}

// Without graphics there is no GL to take the image: it is dropped as the upload would.
static void rebind_texture() {
    if (!texture_image) {
        report_message("!Attempt to bind null texture!");
        return;
    }
    if (!graphics_enabled) {
        free_texture_image();
        return;
    }
    // Each upload makes a new object, so the previous one is deleted first or its memory would
    // stay held in GL.
    if (texture_object) glDeleteTextures(1, &texture_object);
    std::printf("%d %d\n", texture_width, texture_height);
    texture_object = make_mipmapped_texture(texture_image, texture_width, texture_height,
                                            texture_has_alpha ? GL_RGBA : GL_RGB);
    glBindTexture(GL_TEXTURE_2D, texture_object);
    // Wrap modes belong to the texture object and a new one starts clamped, so the modes must be
    // applied again after every upload, while it is bound.
    texture_set_modes();
    free_texture_image();
}

// U = u (nsegments for -1; 0 means 4) repeats around every tube. V = v (beads x ncurve for -1)
// along it; V = 0 makes each component's cells about square on a tube of radius cyl-rad:
// v_repeat = round(u_repeat L / (2 pi cyl-rad)), L the component's length.
void set_uv_inc(int u, int v) {
    if (knot.component_count < 1) return;
    // With u = 0, v = 0, a component of length 100 and cyl-rad 0.5: around is 4, cell is about
    // 3.14, and v_repeat is 400 / 3.14 rounded, 127. The length is the one at the time of the
    // call.
    int U = u == -1 ? params.nsegments : u;
    double around = U == 0 ? 4 : U;
    int V = v == -1 ? knot.bead_count * params.ncurve : v;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& c = knot.component_table[i];
        c.u_repeat = around;
        if (V != 0) {
            c.v_repeat = V;
        } else {
            double length = component_edge_stats(0, i, nullptr, nullptr, nullptr);
            double cell = 2 * M_PI * params.cyl_rad;
            // A radius of zero or less would make the division meaningless, so the repeat becomes
            // 0.
            c.v_repeat = cell > 0 ? round_to_int(c.u_repeat * length / cell) : 0;
        }
        if (params.Debug) print_format("Component #%d: u_repeat = %f, v_repeat = %f\n", i, c.u_repeat, c.v_repeat);
    }
}

// Works on the current context and on whichever texture is bound, since the wrap parameters go to
// that object.
static void texture_set_modes() {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture_env_mode);
    GLint gen = 0;
    switch (texture_gen_mode) {
    case 2:
        // Generated coordinates would override the ones sent with the vertices, so both generators
        // are switched off before the repeats are used.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        set_uv_inc(texture_repeat_u, texture_repeat_v);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        // Repeat counts above 1 push coordinates beyond 1; clamping would smear the edge texels
        // over the tube instead of tiling the image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return;
    case 4: gen = GL_OBJECT_LINEAR; break;
    case 8: gen = GL_EYE_LINEAR; break;
    case 16: gen = GL_SPHERE_MAP; break;
    // Leaves before the glTexGeni calls, so the placeholder 0 in gen never reaches GL.
    default: return;
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, gen);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, gen);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (texture_gen_mode == 8) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
}

// Returns 1 when the word matches and 0 after reporting. The mode is stored even without graphics;
// texture_set_modes sends it again at each upload.
int set_texture_apply_mode(const char* word) {
    static const struct { const char* name; GLenum mode; } modes[] = {
        {"decal", GL_DECAL}, {"modulate", GL_MODULATE}, {"blend", GL_BLEND}, {"replace", GL_REPLACE}};
    for (const auto& m : modes)
        if (match_abbrev(word, m.name)) {
            texture_env_mode = static_cast<float>(m.mode);
            if (graphics_enabled) glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture_env_mode);
            return 1;
        }
    report_formatted_string("!unknown texture application mode `%s'", word);
    report_message("choose from: decal modulate blend replace");
    return 0;
}

// Same contract as set_texture_apply_mode. An unknown word leaves the current mode as it was.
int set_texture_mode(const char* word) {
    static const struct { const char* name; int mode; } modes[] = {
        {"environment", 16}, {"normal", 2}, {"eye", 8}, {"object", 4}};
    for (const auto& m : modes)
        if (match_abbrev(word, m.name)) {
            texture_gen_mode = m.mode;
            if (graphics_enabled) texture_set_modes();
            return 1;
        }
    report_formatted_string("!unknown texture mode `%s'", word);
    report_message("choose from: environment normal eye object");
    return 0;
}

static bool ends_with_nocase(const char* name, const char* suffix) {
    size_t n = std::strlen(name), k = std::strlen(suffix);
    // The length test must come first: for a name shorter than the suffix, name + n - k would
    // point before the string.
    return n >= k && strcasecmp(name + n - k, suffix) == 0;
}

// Picks the reader by file ending, ignoring case. The old buffer is dropped before reading, so
// after a failure texture_image is null, though the texture already in GL stays in use.
static int load_texture_image(const char* name) {
    texture_has_alpha = 0;
    free_texture_image();
    int w = 0, h = 0;
    unsigned char* pixels;
    if (ends_with_nocase(name, ".pix")) {
        pixels = read_pix_image(name, &w, &h);
        // The PIX reader gives four bytes a pixel.
        if (pixels) texture_has_alpha = 1;
    } else if (ends_with_nocase(name, ".pam")) {
        pixels = read_pam_image(name, &w, &h, pam_opacity);
        if (pixels) texture_has_alpha = 1;
    } else {
        std::string file = name;
        // "brick" becomes "brick.ppm" and "a.PPM" stays as it is, but another ending is kept and
        // extended: "a.png" is looked up as "a.png.ppm".
        if (!ends_with_nocase(name, ".ppm")) file += ".ppm";
        pixels = read_ppm_pgm_image(file.c_str(), &w, &h);
    }
    if (!pixels) return 0;
    texture_image = pixels;
    texture_width = w;
    texture_height = h;
    return 1;
}

// Shared by image and mode changes. After a mode change there is normally no buffer waiting, so
// the upload is skipped and only the redraw is requested.
static void common_ending() {
    if (texture_image) rebind_texture();
    request_view_redisplay();
    params.dirty = 1;
}

// The front buffer as an RGB image of the window's size; the read buffer has room for four bytes
// a pixel and the rows are packed at three.
static void texture_from_view() {
    int w = 0, h = 0;
    unsigned char* pixels = read_view_frame_buffer(&w, &h, GL_FRONT, GL_RGB);
    // The old buffer is released only once the read has succeeded.
    if (!pixels) return;
    free_texture_image();
    texture_image = pixels;
    texture_width = w;
    texture_height = h;
    texture_has_alpha = 0;
    rebind_texture();
    request_view_redisplay();
    params.dirty = 1;
}

// Keywords are tried before file names, so a file whose name matches one cannot be loaded by that
// bare name. ints[k] and doubles[k] belong to the word argv[k + 1].
static int texture_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int count) {
    if (!graphics_enabled) return 1;
    // The GL calls below act on the current context, so the view window's must be selected before
    // any branch runs.
    make_view_window_current();
    const char* w = argv[1];
    if (count >= 1 && match_abbrev(w, "checker")) {
        if (make_checkerboard(argv, ints, count)) common_ending();
    } else if (count >= 1 && match_abbrev(w, "view")) {
        texture_from_view();
    } else if (count >= 1 && match_abbrev(w, "off")) {
        texture_on = 0;
        request_view_redisplay();
    } else if (count >= 1 && match_abbrev(w, "on")) {
        texture_on = 1;
        request_view_redisplay();
    } else if (count >= 1 && match_abbrev(w, "reset")) {
        // Returns modes to environment and modulate and turns texturing off; the GL object and the
        // stored repeats are kept.
        free_texture_image();
        set_texture_mode("envir");
        set_texture_apply_mode("modu");
        texture_on = 0;
        request_view_redisplay();
    } else if (count >= 1 && match_abbrev(w, "write")) {
        save_texture_flag = !save_texture_flag;
        print_text(save_texture_flag ? "Will save PPM file.\n" : "Will not save PPM file.\n");
    } else if (count >= 1 && match_abbrev(w, "appmode")) {
        if (set_texture_apply_mode(argv[2])) common_ending();
    } else if (count >= 1 && match_abbrev(w, "mode")) {
        if (set_texture_mode(argv[2])) common_ending();
    } else if (count >= 1 && match_abbrev(w, "repeat")) {
        texture_repeat_u = ints[1];
        texture_repeat_v = ints[2];
        set_uv_inc(texture_repeat_u, texture_repeat_v);
        common_ending();
    } else if (count >= 1 && match_abbrev(w, "alpha")) {
        pam_opacity = doubles[1];
        common_ending();
    } else {
        const char* file;
        // Two words are a mode and a file, as in "texture normal brick". The mode is checked
        // first, so a bad one stops before the file is read; a good one stays set even if the file
        // then fails to load.
        if (count == 2) {
            if (!set_texture_mode(argv[1])) return 1;
            file = argv[2];
        } else if (count == 1) {
            file = argv[1];
        } else {
            report_message("!inappropriate use of `texture' command!");
            return 1;
        }
        if (load_texture_image(file)) common_ending();
    }
    return 1;
}

// Fills rows r1 to r2 inclusive, given in either order: 7 and 3 paint rows 3 to 7. A range partly
// outside the image paints nothing.
static void paint_rows(int r1, int r2, int R, int G, int B) {
    int lo = r1 < r2 ? r1 : r2, hi = r1 < r2 ? r2 : r1;
    if (lo < 0 || hi >= tex_image.height) {
        report_formatted_int("!a bad value found (%d) for row number", lo < 0 ? lo : hi);
        return;
    }
    for (int y = lo; y <= hi; y++)
        for (int x = 0; x < tex_image.width; x++) {
            unsigned char* p = &tex_image.pixels[(static_cast<size_t>(y) * tex_image.width + x) * 3];
            // Only the low eight bits are kept, so 300 is stored as 44.
            p[0] = static_cast<unsigned char>(R & 255);
            p[1] = static_cast<unsigned char>(G & 255);
            p[2] = static_cast<unsigned char>(B & 255);
        }
    if (params.verbose >= 3)
        print_format("setting row %d to %d to colour (%d, %d, %d)\n", lo, hi, R & 255, G & 255, B & 255);
    tex_image.modified = true;
}

// The count includes the word "row" and decides the form: 3 and 4 are one row or a range with a
// colour spec, 5 and 6 the same with three numbers. "teximage row 4 red" has count 3, with the row
// in ints[1] and the colour in argv[3].
static void teximage_row(char argv[][kWordSize], int* ints, int count) {
    int R = 0, G = 0, B = 0;
    switch (count) {
    case 3:
        if (colour_spec_to_rgb_ints(argv[3], &R, &G, &B)) paint_rows(ints[1], ints[1], R, G, B);
        break;
    case 4:
        if (colour_spec_to_rgb_ints(argv[4], &R, &G, &B)) paint_rows(ints[1], ints[2], R, G, B);
        break;
    case 5: paint_rows(ints[1], ints[1], ints[2], ints[3], ints[4]); break;
    case 6: paint_rows(ints[1], ints[2], ints[3], ints[4], ints[5]); break;
    default: break;
    }
}

static void teximage_apply() {
    // paint_rows sets this flag; while it is unset the current texture is left alone.
    if (!tex_image.modified) return;
    free_texture_image();
    size_t bytes = tex_image.pixels.size();
    // A copy is needed because rebind_texture frees its buffer with std::free, which must not
    // touch the vector's storage.
    texture_image = static_cast<unsigned char*>(std::malloc(bytes));
    if (!texture_image) {
        report_message("!can't get memory for the texture");
        return;
    }
    std::memcpy(texture_image, tex_image.pixels.data(), bytes);
    texture_has_alpha = 0;
    texture_width = tex_image.width;
    texture_height = tex_image.height;
    // Set before the upload, so that texture_set_modes turns coordinate generation off and gives
    // the new object repeating wrap.
    texture_gen_mode = 2;
    rebind_texture();
    // The upload has just worked out repeats from the old settings; these lines replace them so
    // the image goes once around and once along each component.
    texture_repeat_u = texture_repeat_v = 1;
    set_uv_inc(1, 1);
    params.dirty = 1;
}

// A fixed name in the working folder; refused in secure mode like every other file write.
static void teximage_write() {
    if (secure_mode) {
        report_message("!secure mode: not writing to `a.ppm'");
        return;
    }
    if (tex_image.width < 1) return;
    FILE* f = open_output_path("a.ppm");
    if (!f) return;
    // The P6 body is plain RGB bytes, the same layout as the vector, so the pixels are written in
    // one piece.
    std::fprintf(f, "P6\n%d %d\n255\n", tex_image.width, tex_image.height);
    std::fwrite(tex_image.pixels.data(), 1, tex_image.pixels.size(), f);
    std::fclose(f);  // the output routine reports a failed write
}

static int teximage_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int count) {
    const char* w = argv[1];
    if (!std::strcmp(w, "new")) {
        if (count != 3) return 1;
        int W = ints[1], H = ints[2];
        // Widening to long long before multiplying keeps a huge W and H from overflowing int and
        // slipping under the ten million pixel limit.
        if (W < 5 || H < 5 || static_cast<long long>(W) * H > 10000000LL) {
            report_message("!one or more bad values!");
            return 1;
        }
        tex_image.name = "texi";
        tex_image.width = W;
        tex_image.height = H;
        // Every byte is set to zero, so the new image is black and any earlier painting is gone.
        tex_image.pixels.assign(static_cast<size_t>(W) * H * 3, 0);
        if (params.verbose >= 3) print_format("`%s' texture image set to size %dx%d\n", tex_image.name.c_str(), W, H);
    } else if (!std::strcmp(w, "row")) {
        teximage_row(argv, ints, count);
    } else if (!std::strcmp(w, "apply")) {
        teximage_apply();
    } else if (!std::strcmp(w, "write")) {
        teximage_write();
    } else if (count == 5 && (types[0] & ARG_INT)) {
        teximage_row(argv, ints, count);
    }
    return 1;
}

// The paintable image lives for the whole run; its end is told at verbose 3 or more.
static void report_tex_image_end() {
    if (params.verbose >= 3)
        std::printf("destroying texture image `%s' of size %dx%d destroyed\n", tex_image.name.c_str(), tex_image.width,
                    tex_image.height);
}

void register_texture_commands() {
    static bool exit_report = false;
    // atexit would add the handler again at each call, so the flag keeps the report to one line
    // however often the commands are registered.
    if (!exit_report) {
        exit_report = true;
        std::atexit(report_tex_image_end);
    }
    register_command("texture", texture_command);
    register_command("teximage", teximage_command);
}
