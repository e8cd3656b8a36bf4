// What the renderer's textures ask of the layers above: the image file readers and the read of
// the view's frame buffer. Every buffer comes from std::malloc and the caller frees it; a null
// entry (no reader installed) reads nothing and says so.
#pragma once

struct ImageHooks {
    // RGB bytes of a raw PPM (P6) or PGM (P5) file, top row first, or null after a message.
    unsigned char* (*load_ppm_pgm)(const char* name, int* width, int* height);
    // RGBA bytes of a PAM image with the opacity applied to alpha, or null after a message.
    unsigned char* (*load_pam_with_opacity)(const char* name, int* width, int* height, double opacity);
    // RGBA bytes of a PIX or MATTE image, or null after a message.
    unsigned char* (*load_pix_image)(const char* name, int* width, int* height);
    // The view window's frame buffer (GL buffer and pixel format given) in a buffer of four bytes
    // a pixel; sizes below 1 or beyond the window become the window's. Null after a message.
    unsigned char* (*read_frame_buffer)(int* width, int* height, unsigned buffer, unsigned format);
};

// Constant-initialised (all null); filled at start-up, tests put back what they change.
extern ImageHooks image_hooks;

// The hooks called with the "!" message of a missing reader.
unsigned char* read_ppm_pgm_image(const char* name, int* width, int* height);
unsigned char* read_pam_image(const char* name, int* width, int* height, double opacity);
unsigned char* read_pix_image(const char* name, int* width, int* height);
unsigned char* read_view_frame_buffer(int* width, int* height, unsigned buffer, unsigned format);
