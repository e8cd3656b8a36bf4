// Raw PPM and PGM images into RGB buffers, with the header checked against the bytes the file
// really holds (the rest of the readers, PAM, PIX and MATTE, and showpnm live in image_formats.cpp).
#include "scenery/image_readers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"

// Netpbm header words are separated by white space; '#' starts a comment to the end of its line.
static bool header_number(const unsigned char* b, size_t n, size_t* at, long* out) {
    size_t i = *at;
    for (;;) {
        while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) i++;
        if (i < n && b[i] == '#') {
            while (i < n && b[i] != '\n') i++;
            continue;
        }
        break;
    }
    if (i >= n || b[i] < '0' || b[i] > '9') return false;
    long v = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9') {
        v = v * 10 + (b[i] - '0');
        if (v > 1000000000L) return false;
        i++;
    }
    *at = i;
    *out = v;
    return true;
}

// Samples above 255 (maxval up to 65535) take two bytes, most significant first; every sample is
// scaled to 0..255 as v * 255 / maxval, rounded.
unsigned char* parse_ppm_pgm(const unsigned char* bytes, size_t size, const char* label, int* width, int* height) {
    if (size < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5')) {
        report_message("!Can handle only raw (binary) PPM or PGM files.");
        return nullptr;
    }
    const int channels = bytes[1] == '6' ? 3 : 1;
    size_t at = 2;
    long w = 0, h = 0, maxval = 0;
    if (!header_number(bytes, size, &at, &w) || !header_number(bytes, size, &at, &h) ||
        !header_number(bytes, size, &at, &maxval) || at >= size) {
        report_formatted_string("!bad header in image file `%s'", label);
        return nullptr;
    }
    at++;  // the single white-space byte that ends the header
    if (w < 1 || h < 1 || w > kMaxImageEdge || h > kMaxImageEdge) {
        print_format("unacceptable size of (%ld, %ld) for image, aborting load\n", w, h);
        return nullptr;
    }
    if (maxval < 1 || maxval > 65535) {
        report_format("!image `%s' has absurd dimensions (%ld x %ld, maximum value %ld)", label, w, h, maxval);
        return nullptr;
    }
    const size_t sample_bytes = maxval > 255 ? 2 : 1;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    const size_t need = pixels * static_cast<size_t>(channels) * sample_bytes;
    if (size - at < need) {
        report_format("!image file `%s' is too short: %zu bytes of pixels for %ld x %ld", label, size - at, w, h);
        return nullptr;
    }
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(pixels * 3));
    if (!rgb) {
        report_message("!can't get memory for the image");
        return nullptr;
    }
    // A PGM stays in file order; a PPM's rows go in bottom-up, as GL pixel drawing expects.
    const unsigned char* p = bytes + at;
    const size_t row_pixels = static_cast<size_t>(w);
    if (maxval == 255) {
        for (size_t row = 0; row < static_cast<size_t>(h); row++) {
            const unsigned char* in = p + row * row_pixels * channels;
            if (channels == 3) {
                std::memcpy(rgb + (static_cast<size_t>(h) - 1 - row) * row_pixels * 3, in, row_pixels * 3);
                continue;
            }
            unsigned char* out = rgb + row * row_pixels * 3;
            for (size_t k = 0; k < row_pixels; k++) out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = in[k];
        }
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        return rgb;
    }
    for (size_t i = 0; i < pixels; i++) {
        const size_t row = i / row_pixels, column = i % row_pixels;
        const size_t out = channels == 3 ? (static_cast<size_t>(h) - 1 - row) * row_pixels + column : i;
        for (int c = 0; c < 3; c++) {
            const unsigned char* s = p + (i * channels + (channels == 3 ? c : 0)) * sample_bytes;
            long v = sample_bytes == 2 ? (s[0] << 8 | s[1]) : s[0];
            if (v > maxval) v = maxval;
            rgb[out * 3 + c] = static_cast<unsigned char>(maxval == 255 ? v : (v * 255 + maxval / 2) / maxval);
        }
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return rgb;
}

// The file is read whole, but never more than the largest image it may hold plus its header.
unsigned char* load_ppm_pgm(const char* name, int* width, int* height) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "r", &f)) return nullptr;
    const size_t limit = static_cast<size_t>(kMaxImageEdge) * kMaxImageEdge * 6 + 4096;
    // One read of the whole file where its size is known (the speed of a plain fread); a pipe or
    // a file of unknown size grows the buffer chunk by chunk.
    // The buffer is not zero-filled first: every byte parsed is one the read delivered.
    std::unique_ptr<unsigned char, void (*)(void*)> buffer(nullptr, std::free);
    size_t size = 0;
    long known = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        known = std::ftell(f);
        std::rewind(f);
    }
    if (known > 0) {
        const size_t want = std::min(static_cast<size_t>(known), limit + 1);
        buffer.reset(static_cast<unsigned char*>(std::malloc(want)));
        if (buffer) size = std::fread(buffer.get(), 1, want, f);
    }
    std::vector<unsigned char> grown;
    if (!buffer) {
        unsigned char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && grown.size() <= limit)
            grown.insert(grown.end(), chunk, chunk + got);
        size = grown.size();
    }
    std::fclose(f);
    const unsigned char* bytes = buffer ? buffer.get() : grown.data();
    unsigned char* rgb = parse_ppm_pgm(bytes, size, name, width, height);
    if (rgb && params.verbose) print_format("file of size %dx%d read.\n", *width, *height);
    return rgb;
}

