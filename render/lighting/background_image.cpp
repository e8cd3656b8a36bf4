// Owns the background image: its texture, rectangle and the bgimage options of 3dop. Images come
// through the bounded readers of the image hooks; the texture is replaced only by the next load.
#include "render/lighting/background_image.h"

#include <GL/gl.h>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/scene/image_hooks.h"
#include "render/lighting/textures.h"

// Loads a picture from a file or from the screen into a GL texture and draws it as one textured
// rectangle. set_bgimage sorts the command words into settings and loads; a load decodes the
// pixels to RGBA, makes the texture and computes the rectangle's corners from the current scale.
// Scale and transparency must therefore be set before the load they are meant for, while the depth
// is read at each drawing. The pixel buffers are malloc'ed and freed within the load.
unsigned int background_texture = 0;
Vec3 background_corner_low = {0, 0, 0}, background_corner_high = {0, 0, 0};
static double background_depth = 0.0, background_z = -6.0, background_factor = 1.0;
double bgimage_scale = 10.0, default_bgimage_scale = 54.0, bgimage_scale_multiplier = 1.0;
static unsigned char normalise_bgimage_width = 1;
unsigned char bgimage_alpha = 0, bgimage_as_background = 0;
static const unsigned char transparent_colour[3] = {0, 0, 0};

// Both outputs start at 0 and a null word becomes an empty one; set_scale takes a result of 0 as a
// request for the default scale.
static double value_of(const char* word) {
    int i = 0;
    double d = 0;
    parse_argument_value(word ? word : "", &i, &d);
    return d;
}

static bool has_suffix(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The length test comes first, because s.size() - n would wrap around for a name shorter than
    // the suffix. Case is ignored, so ".PPM" counts as ".ppm".
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

static void set_depth(const char* a2) {
    // atof gives 0 for text that is not a number, so such a word puts the image back at its base
    // depth.
    background_depth = std::atof(a2 ? a2 : "");
    print_formatted_double("image depth is %f\n", background_depth);
    params.dirty = 1;
    request_view_redisplay();
}

static void set_scale(const char* a2, const char* a3, int n) {
    bgimage_scale = value_of(a2);
    if (bgimage_scale == 0) bgimage_scale = default_bgimage_scale;
    // The multiplier applies to a given scale and to the default alike: with a default of 54 and a
    // multiplier of 2, a scale word of 0 ends as 108.
    bgimage_scale *= bgimage_scale_multiplier;
    print_formatted_double("bgimage_scale set to %f", bgimage_scale);
    if (n >= 3 && a3 && a3[0] && match_abbrev(a3, "background")) {
        bgimage_as_background = 1;
        print_text(", image used as a background\n");
    } else {
        print_text("\n");
    }
}

// RGB pixels to RGBA; with alpha on, pixels of the transparent colour get alpha 0.
static unsigned char* rgb_to_rgba(const unsigned char* rgb, int w, int h) {
    // Widening before the multiplication matters: 50000 x 50000 pixels would overflow an int.
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // At least one byte is requested, so that an empty image is not mistaken for a failed
    // allocation. The caller frees the result.
    auto* out = static_cast<unsigned char*>(std::malloc(n > 0 ? n * 4 : 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; i++) {
        const unsigned char* p = rgb + 3 * i;
        out[4 * i] = p[0];
        out[4 * i + 1] = p[1];
        out[4 * i + 2] = p[2];
        bool clear = bgimage_alpha && p[0] == transparent_colour[0] && p[1] == transparent_colour[1] &&
                     p[2] == transparent_colour[2];
        out[4 * i + 3] = clear ? 0 : 255;
    }
    return out;
}

// Works in place on pixels that are already RGBA. It clears alpha where the colour matches and
// leaves other alpha values as the file gave them.
static void apply_transparency(unsigned char* rgba, int w, int h) {
    if (!bgimage_alpha) return;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; i++) {
        unsigned char* p = rgba + 4 * i;
        if (p[0] == transparent_colour[0] && p[1] == transparent_colour[1] && p[2] == transparent_colour[2]) p[3] = 0;
    }
}

// The rectangle is centred on the origin; normalised, every image spans 1280 / scale units in width.
void place_background_image(int width, int height) {
    // A default scale or multiplier of 0 can leave the scale at 0, hence this guard against
    // division by zero.
    double s = bgimage_scale != 0 ? bgimage_scale : 1.0;
    background_corner_low = {-width / 2.0 / s, -height / 2.0 / s, 0};
    background_corner_high = {width / 2.0 / s, height / 2.0 / s, 0};
    if (normalise_bgimage_width && width > 0) {
        // For a 640 x 480 image at scale 10 the corners start at 32 and 24 from the centre; k is
        // 2, which makes them 64 and 48, so the width is 128 = 1280 / 10. Height takes the same
        // factor, which keeps the proportions.
        double k = 1280.0 / width;
        background_corner_low = {background_corner_low.x * k, background_corner_low.y * k, 0};
        background_corner_high = {background_corner_high.x * k, background_corner_high.y * k, 0};
    }
}

// The screen grab reads GL_RGBA (four bytes a pixel) so the buffer matches the RGBA texture.
static int load_image(const char* a1, const char* a3, int n) {
    if (background_texture && graphics_enabled) glDeleteTextures(1, &background_texture);
    // The old texture is given up before the new image is read, so a failed load leaves no
    // background, and the drawing functions then return at once.
    background_texture = 0;
    make_view_window_current();
    int w = 0, h = 0;
    unsigned char* rgba = nullptr;
    std::string name = a1;
    if (name == "*") {
        int size = n > 2 ? static_cast<int>(value_of(a3)) : 0;
        w = h = size;
        rgba = read_view_frame_buffer(&w, &h, GL_FRONT, GL_RGBA);
    } else if (has_suffix(name, ".pix")) {
        rgba = read_pix_image(name.c_str(), &w, &h);
        if (rgba) apply_transparency(rgba, w, h);
    } else if (has_suffix(name, ".pam")) {
        // The colour key is not applied to this format or to the screen grab; their alpha stays as
        // the reader returned it.
        rgba = read_pam_image(name.c_str(), &w, &h, 1.0);
    } else {
        // Any other name is read as a .ppm file: "sky" becomes "sky.ppm", and "sky.jpg" becomes
        // "sky.jpg.ppm".
        if (!has_suffix(name, ".ppm")) name += ".ppm";
        unsigned char* rgb = read_ppm_pgm_image(name.c_str(), &w, &h);
        if (rgb) {
            rgba = rgb_to_rgba(rgb, w, h);
            std::free(rgb);
        }
    }
    if (!rgba || w < 1 || h < 1) {
        // Also releases a buffer that came back with an unusable size; free accepts null.
        std::free(rgba);
        return 0;
    }
    if (graphics_enabled) {
        background_texture = make_mipmapped_texture(rgba, w, h, GL_RGBA);
        // Generated coordinates would override the glTexCoord values that draw_bgimage sends.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    if (params.verbose)
        print_format("Background texture image of size %d x %d loaded from file `%s' (%d).\n", w, h, name.c_str(),
                     static_cast<int>(background_texture));
    place_background_image(w, h);
    std::free(rgba);
    return 1;
}

int set_bgimage(const char* a1, const char* a2, const char* a3, int n) {
    if (!a1) a1 = "";
    if (!a2) a2 = "";
    if (!a3) a3 = "";
    // Requires the whole word "alpha" and a second word starting with 'o', so an image called
    // alpha can still be loaded with a numeric scale. The switch affects later loads, not the
    // texture already made.
    if (std::strcmp(a1, "alpha") == 0 && a2[0] == 'o') {
        print_text("bgimage alpha turned ");
        if (std::strcmp(a2, "off") == 0) {
            bgimage_alpha = 0;
            print_text("off\n");
        } else if (std::strcmp(a2, "on") == 0) {
            bgimage_alpha = 1;
            print_format("on, setting pixels with colour rgbi:%d/%d/%d to transparent\n", transparent_colour[0],
                         transparent_colour[1], transparent_colour[2]);
        } else {
            report_message("!odious use of command");
        }
        return 1;
    }
    // With exactly two words the option names are tried before the image name. "scale 40" changes
    // just the default, which takes effect the next time a load is given a scale of 0.
    if (n == 2) {
        if (a1[0] && match_abbrev(a1, "scale")) {
            default_bgimage_scale = value_of(a2);
            print_formatted_double("default scale set to %f\n", default_bgimage_scale);
            return 1;
        }
        if (a1[0] && match_abbrev(a1, "multiplier")) {
            bgimage_scale_multiplier = value_of(a2);
            print_formatted_double("default image scale multiplier set to %f\n", bgimage_scale_multiplier);
            return 1;
        }
        if (a1[0] && match_abbrev(a1, "depth")) {
            set_depth(a2);
            return 1;
        }
        set_scale(a2, a3, n);
        return load_image(a1, a3, n);
    }
    if (a1[0] && match_abbrev(a1, "depth")) {
        if (n > 1) {
            set_depth(a2);
        } else {
            print_formatted_double("image depth is %f\n", background_depth);
            params.dirty = 1;
            request_view_redisplay();
        }
        return 1;
    }
    if (n >= 2) {
        // The scale has to be set first, since load_image places the rectangle with it.
        set_scale(a2, a3, n);
        return load_image(a1, a3, n);
    }
    // A lone image name keeps the scale left by the previous command.
    if (n == 1) return load_image(a1, a3, n);
    return 1;
}

void draw_bgimage() {
    if (!background_texture || !graphics_enabled) return;
    const double k = background_factor;
    // With the factor at 1, a depth of 2 moves the image from z = -6 to z = -4.
    const double z = background_z + background_depth * k;
    const Vec3& lo = background_corner_low;
    const Vec3& hi = background_corner_high;
    // Under GL's modulating texture environment, white leaves the texture's colours unchanged.
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, background_texture);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(k * lo.x, k * lo.y, z);
    glTexCoord2d(1, 0);
    glVertex3d(k * hi.x, k * lo.y, z);
    glTexCoord2d(1, 1);
    glVertex3d(k * hi.x, k * hi.y, z);
    glTexCoord2d(0, 1);
    glVertex3d(k * lo.x, k * hi.y, z);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void draw_background_image() {
    if (!background_texture || !graphics_enabled) return;
    // These two groups hold the lighting and depth-test switches, so the pop restores both as they
    // were. The current colour and the texture binding are not saved. With the depth test off GL
    // writes no depth either, so geometry drawn afterwards covers the image whatever its distance.
    glPushAttrib(GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    draw_bgimage();
    glPopAttrib();
}
