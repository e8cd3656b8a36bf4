// The encoders of the bitmap image formats the view is written in (BMP, JPEG, PNG, TIFF, GIF,
// JPEG 2000): one interface over the codec libraries and a BMP writer of our own. They know no GL.
#pragma once
#include <cstdio>
#include <memory>

// Encodes 8-bit RGB rows (top row first, 3 bytes a pixel, no padding) into an open binary stream.
// The stream stays open and owned by the caller; encode returns false when the codec fails.
class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    virtual bool encode(FILE* stream, const unsigned char* rgb_rows, int width, int height) = 0;
};

// The encoder of a format code (8 BMP, 16 JPEG, 32 PNG, 64 TIFF, 128 GIF, 256 JPEG 2000), null for
// any other code. jpeg_quality is the JPEG compression factor 0..1.
std::unique_ptr<ImageEncoder> make_image_encoder(int format_code, double jpeg_quality);
