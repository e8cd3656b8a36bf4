// The image readers of the scenery layer: raw PPM (P6) and PGM (P5), PNM headers for direct
// drawing (P4 too), PAM (P7), and run-length PIX and MATTE files, plus "showpnm". Each reader
// reports its own errors and returns a buffer from std::malloc (the caller frees it), or null with
// the knot and the files untouched. RGBA buffers hold words packed with the pixel channel shifts.
#pragma once
#include <cstddef>
#include <cstdio>

// The largest edge accepted in pixels, for every format.
constexpr int kMaxImageEdge = 8192;

// RGB bytes, three a pixel: a PGM's grey repeated in the three channels in file order, a PPM's
// rows bottom-up (the last row of the file first).
unsigned char* load_ppm_pgm(const char* name, int* width, int* height);
// The same from bytes already in memory (the file reader's parser; tests). `label` names the image
// in messages.
unsigned char* parse_ppm_pgm(const unsigned char* bytes, size_t size, const char* label, int* width, int* height);

// The same header read from a stream already open (tests, fuzzing); the stream is not closed.
int read_pnm_header(FILE* stream, const char* name, int* width, int* height, int* format);
// RGBA, bottom-up, alpha 255; with `transparent` set, pixels equal to (red, green, blue) get alpha 0.
unsigned char* load_ppm_transparent(const char* name, int* width, int* height, int red, int green, int blue,
                                    int transparent);

// PAM: mode 1 keeps a GRAYSCALE image's grey in the colour (alpha 255 − g), mode 0 makes all four
// channels 255 − g; the opacity scales every RGB/RGBA alpha. RGBA, bottom-up.
unsigned char* load_pam(const char* name, int* width, int* height, int mode, double opacity);
unsigned char* load_pam_plain(const char* name, int* width, int* height);
unsigned char* load_pam_with_opacity(const char* name, int* width, int* height, double opacity);
// The PAM reader on an open stream (tests, fuzzing); the stream is not closed.
unsigned char* read_pam_stream(FILE* stream, const char* name, int* width, int* height, int mode, double opacity);

// PIX (24 bits) and MATTE (8 bits): RGB in file order, or RGBA bottom-up with the transparent colour.
unsigned char* load_pix_image(const char* name, int* width, int* height);
unsigned char* load_pix_transparent(const char* name, int* width, int* height, int red, int green, int blue,
                                    int transparent);
// The PIX/MATTE decoder on an open stream (tests, fuzzing): rgba selects the RGBA bottom-up buffer.
unsigned char* read_pix_stream(FILE* stream, const char* name, int* width, int* height, bool rgba, int red,
                               int green, int blue, int transparent);

// Whether the view window's front buffer shows a picture that draw_pnm_file put there and no view
// frame has covered since: an image of the view must read that buffer, not redraw the scene.
bool view_front_buffer_holds_picture();
void register_showpnm_commands();

// Options the readers take from the renderer's 3-D options, reached through this hook so the
// readers keep working where the option is not yet offered (null: off).
struct ImageReaderHooks {
    bool (*anaglyph_textures)();  // the 3-D option anagtex: colour textures stay in colour
};
