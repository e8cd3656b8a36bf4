// The image codecs over libpng, libjpeg, libtiff (LZW), giflib (256 colours), openjpeg and a BMP
// writer; each writes into the caller's open stream, so the image lands where the search put it.
#include "export/image_encoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include "core/safe_file.h"
#include "core/platform/runtime_library.h"

namespace {

// ---- BMP: BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits, rows bottom first, padded to 4 bytes,
// little-endian fields, blue green red a pixel.
void put_le(std::vector<unsigned char>& b, uint32_t v, int bytes) {
    // Low byte first: v = 0x1234 with bytes = 2 appends 0x34 and then 0x12. bytes must stay at 4
    // or below, since shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < bytes; i++) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

class BmpEncoder : public ImageEncoder {
public:
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        // Rounds the row up to a multiple of four: w = 5 needs 15 bytes and gives 18 & ~3 = 16,
        // while w = 4 needs 12 and stays at 12.
        uint64_t row_bytes = (static_cast<uint64_t>(w) * 3 + 3) & ~static_cast<uint64_t>(3);
        uint64_t image_bytes = row_bytes * static_cast<uint64_t>(h);
        // The header holds the file size in 32 bits, so a picture that would exceed them with its
        // 54 header bytes is refused before anything is written.
        if (image_bytes + 54 > 0xffffffffu) return false;
        std::vector<unsigned char> head;
        head.push_back('B');
        head.push_back('M');
        put_le(head, static_cast<uint32_t>(54 + image_bytes), 4);
        put_le(head, 0, 4);
        // The pixel data starts after both headers, 14 + 40 = 54 bytes in; the 40 that follows is
        // the info header's own size field.
        put_le(head, 54, 4);
        put_le(head, 40, 4);
        put_le(head, static_cast<uint32_t>(w), 4);
        put_le(head, static_cast<uint32_t>(h), 4);  // positive height: bottom row first
        put_le(head, 1, 2);
        put_le(head, 24, 2);
        put_le(head, 0, 4);  // BI_RGB
        put_le(head, static_cast<uint32_t>(image_bytes), 4);
        // The field counts pixels per metre: 72 / 0.0254 = 2834.6, rounded to 2835, once for each
        // axis.
        put_le(head, 2835, 4);  // 72 dpi
        put_le(head, 2835, 4);
        put_le(head, 0, 4);
        put_le(head, 0, 4);
        if (std::fwrite(head.data(), 1, head.size(), f) != head.size()) return false;
        // One row buffer serves the whole picture. The loop below fills only the first 3 * w
        // bytes, so the padding bytes keep the zeros set here.
        std::vector<unsigned char> row(row_bytes, 0);
        for (int y = h - 1; y >= 0; y--) {
            const unsigned char* src = rgb + static_cast<size_t>(y) * w * 3;
            for (int x = 0; x < w; x++) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
            if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) return false;
        }
        return true;
    }
};

// ---- PNG. Each codec's library is opened by the first picture in its format.
#define PNG_FUNCTIONS(X) X(png_create_write_struct) X(png_create_info_struct) X(png_destroy_write_struct) X(png_init_io) X(png_set_IHDR) X(png_write_info) X(png_write_row) X(png_write_end) X(png_set_longjmp_fn)
// encode needs two things from this macro: libpng_loaded(), tested before the first call, and the
// object libpng, through which the listed functions are called. A further libpng call needs its
// name in PNG_FUNCTIONS.
QX_RUNTIME_API(libpng, PNG_FUNCTIONS, "libpng16.so.16", "a PNG picture")

class PngEncoder : public ImageEncoder {
public:
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        if (!libpng_loaded()) return false;
        // The version string lets libpng refuse a library that does not fit the header, in which
        // case the result is null. With null handlers its default error routine prints the message
        // and then jumps to the point set below.
        png_structp png = libpng.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) return false;
        png_infop info = libpng.png_create_info_struct(png);
        // png_jmpbuf is a macro that calls png_set_longjmp_fn directly, so its work is spelled out
        // here through the loaded pointer. Any libpng error in the calls below returns to this
        // setjmp and takes the failure branch. Keep objects with destructors out of the code after
        // it, because the jump would skip them.
        if (!info || setjmp(*libpng.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
            libpng.png_destroy_write_struct(&png, info ? &info : nullptr);
            return false;
        }
        libpng.png_init_io(png, f);
        libpng.png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        libpng.png_write_info(png, info);
        // The caller's rows already have libpng's 8-bit RGB layout, top row first, so each is
        // passed on without a copy.
        for (int y = 0; y < h; y++) libpng.png_write_row(png, rgb + static_cast<size_t>(y) * w * 3);
        libpng.png_write_end(png, nullptr);
        libpng.png_destroy_write_struct(&png, &info);
        return true;
    }
};

// ---- JPEG: errors jump back here instead of ending the program (libjpeg's default).
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and jpeg_error_exit
    // casts it to the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf back;
};
// libjpeg does not expect error_exit to return, so it leaves by a jump to the setjmp in
// JpegEncoder::encode.
void jpeg_error_exit(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->back, 1); }
void jpeg_quiet(j_common_ptr, int) {}

#define JPEG_FUNCTIONS(X) X(jpeg_std_error) X(jpeg_destroy_compress) X(jpeg_stdio_dest) X(jpeg_set_defaults) X(jpeg_set_quality) X(jpeg_start_compress) X(jpeg_write_scanlines) X(jpeg_finish_compress) X(jpeg_CreateCompress)
// The list names jpeg_CreateCompress because jpeg_create_compress is only a macro around it and
// has no symbol to load.
QX_RUNTIME_API(libjpeg, JPEG_FUNCTIONS, "libjpeg.so.62", "a JPEG picture")

class JpegEncoder : public ImageEncoder {
public:
    explicit JpegEncoder(double q) : quality_(q) {}
    // The compression factor 0..1 becomes libjpeg's quality scale 0..100 (0 is taken as 1).
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        if (!libjpeg_loaded()) return false;
        jpeg_compress_struct c;
        JpegError err;
        // The error manager has to be in place before jpeg_CreateCompress, which can already
        // report an error, for example when the library's version or structure size differs from
        // the header's.
        c.err = libjpeg.jpeg_std_error(&err.manager);
        err.manager.error_exit = jpeg_error_exit;
        err.manager.emit_message = jpeg_quiet;
        // Errors in the calls below arrive here. Only plain C data lives in this function, so the
        // jump passes over no destructor.
        if (setjmp(err.back)) {
            libjpeg.jpeg_destroy_compress(&c);
            return false;
        }
        libjpeg.jpeg_CreateCompress(&c, JPEG_LIB_VERSION, sizeof c);
        libjpeg.jpeg_stdio_dest(&c, f);
        c.image_width = static_cast<JDIMENSION>(w);
        c.image_height = static_cast<JDIMENSION>(h);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first. They also set a quality of
        // their own, so jpeg_set_quality has to come afterwards.
        libjpeg.jpeg_set_defaults(&c);
        // Rounds to the nearest whole step: 0.75 gives 75.5, cut to 75. The next line clamps
        // factors outside 0..1.
        int q = static_cast<int>(quality_ * 100 + 0.5);
        libjpeg.jpeg_set_quality(&c, q < 0 ? 0 : q > 100 ? 100 : q, TRUE);
        libjpeg.jpeg_start_compress(&c, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its
        // own. The const_cast only satisfies the library's parameter type; the row is read, not
        // changed.
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(c.next_scanline) * w * 3);
            libjpeg.jpeg_write_scanlines(&c, &row, 1);
        }
        libjpeg.jpeg_finish_compress(&c);
        libjpeg.jpeg_destroy_compress(&c);
        return true;
    }

private:
    double quality_;
};

// libtiff and giflib close the descriptor they are given, so they get a duplicate of the stream's.
int duplicate_descriptor(FILE* f) {
    // When output_descriptor gives no descriptor, the stream's own is used. It is flushed first,
    // so that bytes still in its buffer reach the file ahead of what the library writes. The
    // result is negative when dup fails, which both callers test.
    int fd = output_descriptor(f);
    if (fd < 0) {
        std::fflush(f);
        fd = fileno(f);
    }
    return dup(fd);
}

// ---- TIFF, LZW compressed. libtiff and openjpeg (with the compressors they bring) are opened
// by the first picture in their format.
#define TIFF_FUNCTIONS(X)                                                                            \
    X(TIFFClose) X(TIFFDefaultStripSize) X(TIFFFdOpen) X(TIFFSetErrorHandler) X(TIFFSetField)         \
    X(TIFFSetWarningHandler) X(TIFFWriteScanline)
// TIFFSetErrorHandler and TIFFSetWarningHandler are in the list because the handlers are global to
// libtiff: encode swaps them and must put the old ones back.
QX_RUNTIME_API(tiff, TIFF_FUNCTIONS, "libtiff.so.6", "a TIFF picture")

void tiff_quiet(const char*, const char*, va_list) {}

class TiffEncoder : public ImageEncoder {
public:
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        if (!tiff_loaded()) return false;
        int fd = duplicate_descriptor(f);
        if (fd < 0) return false;
        TIFFErrorHandler old_error = tiff.TIFFSetErrorHandler(tiff_quiet);
        TIFFErrorHandler old_warning = tiff.TIFFSetWarningHandler(tiff_quiet);
        TIFF* t = tiff.TIFFFdOpen(fd, "image", "w");
        bool ok = t != nullptr;
        // libtiff takes over the descriptor only when the open succeeds, so after a failure it is
        // closed here.
        if (!t) close(fd);
        if (ok) {
            tiff.TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
            tiff.TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
            tiff.TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            tiff.TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            tiff.TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
            tiff.TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            tiff.TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            tiff.TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            // The default strip size is worked out from the width, samples, bits and compression,
            // so this must follow those fields.
            tiff.TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, tiff.TIFFDefaultStripSize(t, 0));
            for (int y = 0; y < h && ok; y++)
                ok = tiff.TIFFWriteScanline(t, const_cast<unsigned char*>(rgb + static_cast<size_t>(y) * w * 3),
                                       static_cast<uint32_t>(y), 0) == 1;
            // Closing writes the remaining strip and the directory, and also closes the duplicate
            // descriptor; the caller's stream stays open.
            tiff.TIFFClose(t);
        }
        tiff.TIFFSetErrorHandler(old_error);
        tiff.TIFFSetWarningHandler(old_warning);
        // The library wrote through a duplicate that bypasses the stream's own position, so the
        // stream is moved behind the image before the caller goes on with it.
        std::fseek(f, 0, SEEK_END);
        return ok;
    }
};

// ---- GIF: the colours are quantised to a 256-entry map (giflib's median cut).
#define GIF_FUNCTIONS(X) X(GifQuantizeBuffer) X(GifMakeMapObject) X(GifFreeMapObject) X(EGifOpenFileHandle) X(EGifPutScreenDesc) X(EGifPutImageDesc) X(EGifPutLine) X(EGifCloseFile)
QX_RUNTIME_API(giflib, GIF_FUNCTIONS, "libgif.so.7", "a GIF picture")
class GifEncoder : public ImageEncoder {
public:
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        if (!giflib_loaded()) return false;
        size_t n = static_cast<size_t>(w) * h;
        // giflib's quantiser takes separate red, green and blue planes and returns one map index
        // per pixel.
        std::vector<GifByteType> r(n), g(n), b(n), index(n);
        for (size_t i = 0; i < n; i++) {
            r[i] = rgb[3 * i];
            g[i] = rgb[3 * i + 1];
            b[i] = rgb[3 * i + 2];
        }
        int map_size = 256;
        GifColorType colours[256];
        std::memset(colours, 0, sizeof colours);
        if (giflib.GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &map_size, r.data(), g.data(),
                              b.data(), index.data(), colours) == GIF_ERROR)
            return false;
        // giflib accepts only a power of two as the map size, so all 256 entries are passed, with
        // those the quantiser left unused still zero from the memset. The map stays ours, so each
        // path below frees it.
        ColorMapObject* map = giflib.GifMakeMapObject(256, colours);
        if (!map) return false;
        int fd = duplicate_descriptor(f);
        if (fd < 0) {
            giflib.GifFreeMapObject(map);
            return false;
        }
        int error = 0;
        GifFileType* gif = giflib.EGifOpenFileHandle(fd, &error);
        if (!gif) {
            close(fd);
            giflib.GifFreeMapObject(map);
            return false;
        }
        // The null local map makes the image use the screen's global one. A failure here skips the
        // rows but still reaches the close, which releases gif and the descriptor.
        bool ok = giflib.EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && giflib.EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; y < h && ok; y++) ok = giflib.EGifPutLine(gif, index.data() + static_cast<size_t>(y) * w, w) == GIF_OK;
        // Closing writes the file's trailer, so its result counts toward success as well.
        if (giflib.EGifCloseFile(gif, &error) != GIF_OK) ok = false;
        giflib.GifFreeMapObject(map);
        std::fseek(f, 0, SEEK_END);
        return ok;
    }
};

// ---- JPEG 2000 (lossless, one layer), through a stream over the caller's FILE.
OPJ_SIZE_T opj_write(void* buffer, OPJ_SIZE_T bytes, void* user) {
    return std::fwrite(buffer, 1, bytes, static_cast<FILE*>(user));
}
// openjpeg expects the distance skipped, or -1 on failure, whereas opj_seek answers true or false.
OPJ_OFF_T opj_skip(OPJ_OFF_T bytes, void* user) {
    return std::fseek(static_cast<FILE*>(user), static_cast<long>(bytes), SEEK_CUR) == 0 ? bytes : -1;
}
OPJ_BOOL opj_seek(OPJ_OFF_T at, void* user) { return std::fseek(static_cast<FILE*>(user), static_cast<long>(at), SEEK_SET) == 0; }
void opj_quiet(const char*, void*) {}

#define JP2_FUNCTIONS(X)                                                                              \
    X(opj_create_compress) X(opj_destroy_codec) X(opj_encode) X(opj_end_compress) X(opj_image_create)  \
    X(opj_image_destroy) X(opj_set_default_encoder_parameters) X(opj_set_error_handler)                \
    X(opj_set_info_handler) X(opj_set_warning_handler) X(opj_setup_encoder) X(opj_start_compress)      \
    X(opj_stream_create) X(opj_stream_destroy) X(opj_stream_set_seek_function)                         \
    X(opj_stream_set_skip_function) X(opj_stream_set_user_data) X(opj_stream_set_write_function)
QX_RUNTIME_API(jp2, JP2_FUNCTIONS, "libopenjp2.so.7", "a JPEG 2000 picture")

class Jp2Encoder : public ImageEncoder {
public:
    bool encode(FILE* f, const unsigned char* rgb, int w, int h) override {
        if (!jp2_loaded()) return false;
        opj_image_cmptparm_t parts[3];
        std::memset(parts, 0, sizeof parts);
        for (auto& p : parts) {
            p.dx = p.dy = 1;
            p.w = static_cast<OPJ_UINT32>(w);
            p.h = static_cast<OPJ_UINT32>(h);
            p.prec = 8;
            p.sgnd = 0;
        }
        opj_image_t* image = jp2.opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
        if (!image) return false;
        image->x0 = image->y0 = 0;
        image->x1 = static_cast<OPJ_UINT32>(w);
        image->y1 = static_cast<OPJ_UINT32>(h);
        size_t n = static_cast<size_t>(w) * h;
        // openjpeg keeps each component in its own plane of 32-bit integers, so the interleaved
        // bytes are spread over three arrays.
        for (size_t i = 0; i < n; i++)
            for (int c = 0; c < 3; c++) image->comps[c].data[i] = rgb[3 * i + c];
        opj_cparameters_t settings;
        jp2.opj_set_default_encoder_parameters(&settings);
        settings.tcp_numlayers = 1;
        settings.tcp_rates[0] = 0;  // lossless
        settings.cp_disto_alloc = 1;
        settings.tcp_mct = 1;
        // Each resolution level halves the image; the smallest level must keep a pixel, so a
        // small image gets fewer than the default six levels.
        int levels = 1;
        while (levels < 6 && (std::min(w, h) >> levels) >= 1) levels++;
        settings.numresolution = levels;
        opj_codec_t* codec = jp2.opj_create_compress(OPJ_CODEC_JP2);
        bool ok = codec != nullptr;
        opj_stream_t* stream = nullptr;
        if (ok) {
            jp2.opj_set_error_handler(codec, opj_quiet, nullptr);
            jp2.opj_set_warning_handler(codec, opj_quiet, nullptr);
            jp2.opj_set_info_handler(codec, opj_quiet, nullptr);
            ok = jp2.opj_setup_encoder(codec, &settings, image);
        }
        if (ok) {
            stream = jp2.opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
            ok = stream != nullptr;
        }
        if (ok) {
            // The null free function leaves the FILE open when the stream is destroyed, since it
            // belongs to the caller.
            jp2.opj_stream_set_user_data(stream, f, nullptr);
            jp2.opj_stream_set_write_function(stream, opj_write);
            jp2.opj_stream_set_skip_function(stream, opj_skip);
            jp2.opj_stream_set_seek_function(stream, opj_seek);
            // The three steps must run in this order, and the first failure stops the chain. The
            // releases below run either way.
            ok = jp2.opj_start_compress(codec, image, stream) && jp2.opj_encode(codec, stream) && jp2.opj_end_compress(codec, stream);
        }
        if (stream) jp2.opj_stream_destroy(stream);
        if (codec) jp2.opj_destroy_codec(codec);
        jp2.opj_image_destroy(image);
        return ok;
    }
};

}  // namespace

// Each code is a single bit. The uncompressed PPM, PGM and RAW are not built here;
// write_view_image writes them itself, and it treats a null result as a failed write.
std::unique_ptr<ImageEncoder> make_image_encoder(int format_code, double jpeg_quality) {
    switch (format_code) {
        case 8: return std::make_unique<BmpEncoder>();
        case 16: return std::make_unique<JpegEncoder>(jpeg_quality);
        case 32: return std::make_unique<PngEncoder>();
        case 64: return std::make_unique<TiffEncoder>();
        case 128: return std::make_unique<GifEncoder>();
        case 256: return std::make_unique<Jp2Encoder>();
        default: return nullptr;
    }
}
