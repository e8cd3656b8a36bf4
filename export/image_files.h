// Frame-buffer image files: the imgout settings, the frame-buffer reader shared with the tiled
// renderer and the texture capture, the view and depth writers, and the test command's RGB record.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Format codes: one bit each, index k of image_format_names has code 1 << k.
enum ImageFormatCode {
    IMAGE_PPM = 1, IMAGE_PGM = 2, IMAGE_RAW = 4, IMAGE_BMP = 8, IMAGE_JPEG = 16,
    IMAGE_PNG = 32, IMAGE_TIFF = 64, IMAGE_GIF = 128, IMAGE_JP2 = 256
};
constexpr int kImageFormatCount = 9;

// The settings; the reset leaves them alone.
extern int image_squish;          // 1
extern double jpeg_quality;       // 0.75, shown and entered as 0..100

// Index 0..8 of a format code, -1 for anything that is not one of the nine bits.
int image_format_index(int code);
// The format a file name asks for by its suffix ("." and a table name, any case), else fallback.
int image_format_from_name(const std::string& name, int fallback);
// A word of "imgout format": its code (0 when no name matches); *retired is set for PNGT.
int parse_image_format_word(const char* word, bool* retired);

// Reads the current GLUT window's frame buffer as 4 bytes a pixel (R, G, B, A for GL_RGBA),
// rows bottom first. Width or height below 1 or not below the window's become the window's.
// The caller frees the result with free(); null after "can't get memory for buffer".
unsigned char* read_frame_buffer(int* width, int* height, unsigned int buffer, unsigned int format);

// Squish in place: output pixel (i, j) is the integer mean of the squish x squish block at
// (i*squish, j*squish) of the width x height RGBA image, alpha 255; the image becomes
// (width / squish) x (height / squish) with rows of that width.
void squish_rgba_image(unsigned char* rgba, int width, int height, int squish);
// The PGM grey value ((R + G + B) * 21846) >> 16: the mean rounded down, 255 for white.
inline unsigned char grey_level(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned char>(((r + g + b) * 21846u) >> 16);
}
// The depth map's sample: (d - far) / (near - far); the PGM clamps it to 0..1 and scales by 255.
inline double depth_fraction(double d, double near_depth, double far_depth) {
    return (d - far_depth) / (near_depth - far_depth);
}

// The test command's RGB image: 3 bytes a pixel, rows of width pixels; the caller owns pixels.
struct RgbImage {
    unsigned char* pixels;
    uint32_t width, height;
};
unsigned char* rgb_image_pixel(RgbImage* image, int x, int y);
// Refuses ("!option not supported") and writes nothing; returns 0.
int write_rgb_image_png(RgbImage* image, FILE* file);

void register_image_file_commands();
