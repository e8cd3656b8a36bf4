// The PNM header reader, the transparent PPM reader, the PAM reader in its modes and tuple types,
// and the PIX/MATTE decoder: pixel values, row order and every refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/output.h"
#include "render/stereo/stereo.h"
#include "scenery/image_readers.h"
#include "tests/scratch_folder.h"

namespace {

// Console text of the most recent capturing() call. Each call overwrites it, so a check on it must
// come before the next capture.
std::string said;

// Presents a string as a read-only FILE, so the stream readers can be tested without touching the
// disk. fmemopen reads the storage of bytes directly, so the object owns its own copy and must
// outlive every read through f.
struct Stream {
    std::string bytes;
    FILE* f;
    explicit Stream(const std::string& b) : bytes(b) {
        // POSIX allows fmemopen to refuse a size of zero, so for an empty string it gets a null
        // pointer and size 1 and allocates the buffer itself.
        f = fmemopen(bytes.empty() ? nullptr : &bytes[0], bytes.size() ? bytes.size() : 1, "rb");
    }
    // The destructor body runs before the members are destroyed, so the stream is closed while its
    // buffer still exists.
    ~Stream() { std::fclose(f); }
};

// The length is explicit because pixel data may hold zero bytes, which would end a C string early.
// The pointer must not be null, hence the ASSERT_NE before the calls.
std::string bytes_of(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A file in the temporary folder, removed with the object.
struct TempFile {
    std::string path;
    TempFile(const std::string& suffix, const std::string& bytes) {
        // mkstemp writes the chosen name over the six X characters, so it needs a writable buffer;
        // name points into name_pattern.
        std::string name_pattern = scratch_base() + "/qx_image_XXXXXX";
        char* name = &name_pattern[0];
        int fd = mkstemp(name);
        // The X characters must end the pattern given to mkstemp, so the suffix can't be part of
        // it. The unique file is created first and then renamed to the suffixed path.
        path = std::string(name) + suffix;
        close(fd);
        std::rename(name, path.c_str());
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

// Runs f with console output diverted into captured_output, leaves the text in said and returns
// f's result. The lambdas capture by reference, so the w and h they fill in are the caller's own
// variables.
template <class F>
auto capturing(F f) {
    // Clearing comes first so that text from an earlier capture can't satisfy a message check in
    // this one.
    captured_output.clear();
    capture_output = 1;
    auto r = f();
    capture_output = 0;
    said = captured_output;
    return r;
}

// Builds a whole PAM file in memory. Nothing is validated here, so the refusal tests can ask for a
// negative width, an oversized one or a depth that contradicts the tuple type. The pixels start
// right after the newline that ends ENDHDR.
std::string pam(int w, int h, int depth, const char* tuple, const std::string& pixels, int maxval = 255) {
    return "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) + "\nDEPTH " + std::to_string(depth) +
           "\nMAXVAL " + std::to_string(maxval) + "\nTUPLTYPE " + tuple + "\nENDHDR\n" + pixels;
}

// The two formats come back in different row order from the same function: grey rows as they stand
// in the file, colour rows with the last one first. Both give three bytes per pixel, so 2 x 2
// pixels make 12 bytes.
TEST(PnmFiles, PgmInFileOrderPpmBottomUp) {
    int w, h;
    unsigned char* grey = capturing([&] {
        // The length 15 is 11 header bytes plus 4 grey samples; it has to change with the literal.
        return parse_ppm_pgm(reinterpret_cast<const unsigned char*>("P5\n2 2\n255\n\x0a\x14\x1e\x28"), 15, "g", &w, &h);
    });
    ASSERT_NE(grey, nullptr) << said;
    EXPECT_EQ(bytes_of(grey, 12), std::string("\x0a\x0a\x0a\x14\x14\x14\x1e\x1e\x1e\x28\x28\x28"));
    std::free(grey);
    const std::string ppm = std::string("P6\n2 2\n255\n") + "ABCDEF" + "abcdef";
    unsigned char* rgb = capturing([&] {
        return parse_ppm_pgm(reinterpret_cast<const unsigned char*>(ppm.data()), ppm.size(), "c", &w, &h);
    });
    ASSERT_NE(rgb, nullptr) << said;
    // The first file row is ABCDEF and the second abcdef, so the second one leads the buffer.
    EXPECT_EQ(bytes_of(rgb, 12), "abcdefABCDEF");
    std::free(rgb);
}

// Only the header is read here, so the rows carry no pixels, not even the one of 8192 by 8192. The
// format is the digit after the P, and comments, blank lines and a size split over two lines are
// accepted.
TEST(PnmFiles, HeaderLines) {
    struct Case {
        const char* what;
        std::string bytes;
        int ok, w, h, format;
        // A part of the expected console text, looked for only when ok is 0.
        const char* message;
    } cases[] = {
        {"P6", "P6\n3 2\n255\n", 1, 3, 2, 6, ""},
        {"size on two lines", "P5\n# made here\n3\n\n2\n255\n", 1, 3, 2, 5, ""},
        {"P4 has no maximum", "P4\n9 1\n", 1, 9, 1, 4, ""},
        {"8192 accepted", "P6\n8192 8192\n255\n", 1, 8192, 8192, 6, ""},
        {"8193 wide", "P6\n8193 1\n255\n", 0, 0, 0, 0, "unacceptable size of (8193, 1) for image, aborting load"},
        {"8193 high", "P6\n1 8193\n255\n", 0, 0, 0, 0, "unacceptable size of (1, 8193)"},
        {"not PNM", "P3\n1 1\n255\n", 0, 0, 0, 0, "not a PBM, PGM or PPM file"},
        {"no size", "P6\nabc\n", 0, 0, 0, 0, "Something horrible has happened!"},
        {"ends in the header", "P6\n1 1\n", 0, 0, 0, 0, "end of file before end of data"},
        {"empty", "", 0, 0, 0, 0, "end of file before end of data"},
    };
    for (const Case& c : cases) {
        Stream s(c.bytes);
        int w = 0, h = 0, format = 0;
        int ok = capturing([&] { return read_pnm_header(s.f, "t.ppm", &w, &h, &format); });
        EXPECT_EQ(ok, c.ok) << c.what << ": " << said;
        // A refused header is judged by its message alone; the zeros in those rows are not
        // compared.
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.what;
            EXPECT_EQ(h, c.h) << c.what;
            EXPECT_EQ(format, c.format) << c.what;
        } else {
            EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        }
    }
}

TEST(PnmFiles, TransparentColourAndRefusals) {
    TempFile ppm(".ppm", std::string("P6\n2 2\n255\n") + "\x01\x02\x03" + "\x10\x20\x30" + "\x01\x02\x03" + "zzz");
    int w, h;
    unsigned char* rgba = capturing([&] { return load_ppm_transparent(ppm.path.c_str(), &w, &h, 1, 2, 3, 1); });
    ASSERT_NE(rgba, nullptr) << said;
    // Bottom-up: the second file row first.
    EXPECT_EQ(bytes_of(rgba, 16), std::string("\x01\x02\x03\x00zzz\xff\x01\x02\x03\x00\x10\x20\x30\xff", 16));
    std::free(rgba);
    // A P5 header is valid for read_pnm_header, yet this loader takes only P6.
    TempFile pgm(".pgm", std::string("P5\n1 1\n255\n") + "a");
    EXPECT_EQ(capturing([&] { return load_ppm_transparent(pgm.path.c_str(), &w, &h, 0, 0, 0, 0); }), nullptr);
    EXPECT_NE(said.find("Can handle only raw (binary) PPM files."), std::string::npos) << said;
    // A 2 x 2 colour image needs 12 bytes and gets 9, so it ends within the last row.
    TempFile shortfile(".ppm", std::string("P6\n2 2\n255\n") + "abcdefghi");
    EXPECT_EQ(capturing([&] { return load_ppm_transparent(shortfile.path.c_str(), &w, &h, 0, 0, 0, 0); }), nullptr);
    EXPECT_NE(said.find("ends before its pixels do"), std::string::npos) << said;
}

// Grey in mode 1 takes its alpha from the inverted sample: 200 gives 255 - 200 = 55, or 0x37.
// SLIDE inverts into all four bytes: 5 gives 250, or 0xfa. Opacity multiplies alpha: 200 * 0.5 =
// 100, or 0x64, while 255 * 2.0 = 510, or 0x1fe, keeps only 0xfe.
TEST(PamFiles, TupleTypesAndModes) {
    struct Case {
        const char* what;
        std::string file;
        int mode;
        double opacity;
        std::string rgba;  // the first pixel of the buffer (the last row of the file)
    } cases[] = {
        {"grey 0 mode 0", pam(1, 1, 1, "GRAYSCALE", std::string(1, '\0')), 0, 1.0, "\xff\xff\xff\xff"},
        {"grey 0 mode 1", pam(1, 1, 1, "GRAYSCALE", std::string(1, '\0')), 1, 1.0, std::string("\0\0\0\xff", 4)},
        {"grey 200 mode 1", pam(1, 1, 1, "GRAYSCALE", "\xc8"), 1, 1.0, "\xc8\xc8\xc8\x37"},
        {"grey alpha", pam(1, 1, 2, "GRAYSCALE_ALPHA", "\x10\x20"), 0, 1.0, "\x10\x10\x10\x20"},
        {"slide", pam(1, 1, 1, "SLIDE", "\x05"), 0, 1.0, "\xfa\xfa\xfa\xfa"},
        {"rgb", pam(1, 1, 3, "RGB", "\x01\x02\x03"), 0, 1.0, "\x01\x02\x03\xff"},
        {"rgba alpha 200 opacity 0.5", pam(1, 1, 4, "RGB_ALPHA", "\x01\x02\x03\xc8"), 0, 0.5, "\x01\x02\x03\x64"},
        {"RGBA name", pam(1, 1, 4, "RGBA", "\x01\x02\x03\xc8"), 0, 1.0, "\x01\x02\x03\xc8"},
        {"only the low byte of a scaled alpha", pam(1, 1, 3, "RGB", "\x01\x02\x03"), 0, 2.0, "\x01\x02\x03\xfe"},
        {"rows bottom-up", pam(1, 2, 3, "RGB", "abcdef"), 0, 1.0, "def\xff"},
    };
    for (const Case& c : cases) {
        Stream s(c.file);
        int w = 0, h = 0;
        unsigned char* rgba = capturing([&] { return read_pam_stream(s.f, "t.pam", &w, &h, c.mode, c.opacity); });
        ASSERT_NE(rgba, nullptr) << c.what << ": " << said;
        EXPECT_EQ(bytes_of(rgba, 4), c.rgba) << c.what;
        std::free(rgba);
    }
}

TEST(PamFiles, AnaglyphGreysColours) {
    // anaglyph_mode is a global shared with other tests, so its value is saved here.
    const int before = anaglyph_mode;
    anaglyph_mode = 1;
    Stream s(pam(1, 1, 3, "RGB", "\x1e\x3c\x5a"));  // 30 + 60 + 90 = 180, a third is 60
    int w, h;
    unsigned char* rgba = capturing([&] { return read_pam_stream(s.f, "t.pam", &w, &h, 0, 1.0); });
    // Restored before the assertion, because a failing ASSERT_NE leaves the test at once and would
    // skip the line.
    anaglyph_mode = before;
    ASSERT_NE(rgba, nullptr) << said;
    EXPECT_EQ(bytes_of(rgba, 4), "\x3c\x3c\x3c\xff");
    std::free(rgba);
}

// Every row must give a null result and its message. Short pixels means 11 bytes where 2 x 2 x 3 =
// 12 are needed.
TEST(PamFiles, RefusedHeaders) {
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"not P7", "P6\n1 1\n255\n", "not a PAM file"},
        {"unknown entry", "P7\nQUALITY 3\nENDHDR\n", "unknown header entry `QUALITY 3'"},
        {"missing maximum", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nTUPLTYPE GRAYSCALE\nENDHDR\nx", "can't understand header"},
        {"unknown tuple type", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\nx",
         "can't understand header"},
        {"too wide", pam(8193, 1, 1, "GRAYSCALE", "x"), "image too large"},
        {"depth not the tuple's", pam(1, 1, 3, "RGBA", "abc"), "can't understand header"},
        {"two-byte samples", pam(1, 1, 1, "GRAYSCALE", "xx", 65535), "can't understand header"},
        {"negative width", pam(-4, 1, 1, "GRAYSCALE", "x"), "can't understand header"},
        {"short pixels", pam(2, 2, 3, "RGB", "abcdefghijk"), "ends before its pixels do"},
    };
    for (const Case& c : cases) {
        Stream s(c.file);
        int w = 0, h = 0;
        unsigned char* rgba = capturing([&] { return read_pam_stream(s.f, "t.pam", &w, &h, 0, 1.0); });
        EXPECT_EQ(rgba, nullptr) << c.what;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        // free does nothing with null, the expected result. It matters when a row is wrongly
        // accepted, since EXPECT_EQ lets the loop go on.
        std::free(rgba);
    }
}

// Writes five 16-bit numbers, high byte first, ten bytes in all. A width of 8193 is 0x2001 and
// becomes 0x20, 0x01.
std::string pix_header(int w, int h, int bits) {
    std::string s;
    for (int v : {w, h, 0, 0, bits}) {
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 255);
    }
    return s;
}

TEST(PixFiles, RunsFillRows) {
    // Width 8: a run of 5 and a run of 3; PIX colour bytes are blue, green, red.
    const std::string file = pix_header(8, 1, 24) + "\x05\x03\x02\x01" + "\x03\x30\x20\x10";
    Stream s(file);
    int w, h;
    unsigned char* rgb = capturing([&] { return read_pix_stream(s.f, "t.pix", &w, &h, false, 0, 0, 0, 0); });
    ASSERT_NE(rgb, nullptr) << said;
    EXPECT_EQ(w, 8);
    EXPECT_NE(said.find("Image is 24-bit PIX.\n"), std::string::npos);
    // The first run stores blue 3, green 2, red 1 and comes out as red 1, green 2, blue 3, five
    // times over.
    EXPECT_EQ(bytes_of(rgb, 24), std::string("\x01\x02\x03\x01\x02\x03\x01\x02\x03\x01\x02\x03\x01\x02\x03"
                                             "\x10\x20\x30\x10\x20\x30\x10\x20\x30"));
    std::free(rgb);
}

TEST(PixFiles, MatteGreyAndTransparentRgbaBottomUp) {
    // A MATTE run is a count and one grey byte. The first run fills row 0 with 0x40; two runs of
    // one pixel make row 1. The explicit length 4 keeps the final zero byte.
    const std::string matte = pix_header(2, 2, 8) + "\x02\x40" + std::string("\x01\x80\x01\x00", 4);
    Stream s(matte);
    int w, h;
    unsigned char* rgb = capturing([&] { return read_pix_stream(s.f, "t.matte", &w, &h, false, 0, 0, 0, 0); });
    ASSERT_NE(rgb, nullptr) << said;
    EXPECT_NE(said.find("Image is 8-bit MATTE.\n"), std::string::npos);
    EXPECT_EQ(bytes_of(rgb, 12), std::string("\x40\x40\x40\x40\x40\x40\x80\x80\x80\x00\x00\x00", 12));
    std::free(rgb);
    // A second stream over the same bytes, because the first has already been read.
    Stream t(matte);
    unsigned char* rgba = capturing([&] { return read_pix_stream(t.f, "t.matte", &w, &h, true, 0, 0, 0, 1); });
    ASSERT_NE(rgba, nullptr) << said;
    // Row 1 now leads, and its black pixel matches the colour 0, 0, 0 and gets alpha 0. The plain
    // call above kept file order.
    EXPECT_EQ(bytes_of(rgba, 16), std::string("\x80\x80\x80\xff\x00\x00\x00\x00\x40\x40\x40\xff\x40\x40\x40\xff", 16));
    std::free(rgba);
}

// A run may not continue into the next row: 3 + 2 passes a width of 4, and 255 passes a width of
// 2. In the short case a run of 4 fills only the first of two rows.
TEST(PixFiles, Refusals) {
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"run past the row", pix_header(4, 1, 24) + std::string("\x03\0\0\0\x02\0\0\0", 8), "passes the end of row 0"},
        {"one long run", pix_header(2, 2, 8) + "\xff\x01", "passes the end of row 0"},
        {"short runs", pix_header(4, 2, 8) + "\x04\x01", "ends before its pixels do"},
        {"short header", "\x00\x01", "is not a PIX or MATTE file"},
        {"16 bits", pix_header(1, 1, 16) + std::string("\x01\0", 2), "is not a PIX or MATTE file"},
        {"wider than 8192", pix_header(8193, 1, 8) + std::string("\x01\0", 2), "unacceptable size of (8193, 1)"},
        {"zero height", pix_header(3, 0, 8), "unacceptable size of (3, 0)"},
    };
    for (const Case& c : cases) {
        Stream s(c.file);
        int w, h;
        unsigned char* p = capturing([&] { return read_pix_stream(s.f, "t.pix", &w, &h, false, 0, 0, 0, 0); });
        EXPECT_EQ(p, nullptr) << c.what;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        std::free(p);
    }
}

// The one PIX test that goes through a file name; the others hand over an open stream. The stored
// bytes 0a, 0b, 0c are again blue, green, red, so they come back reversed, with full alpha.
TEST(PixFiles, FileReaderOpensAlongTheSearchPath) {
    TempFile pix(".pix", pix_header(1, 1, 24) + "\x01\x0a\x0b\x0c");
    int w, h;
    unsigned char* rgba = capturing([&] { return load_pix_transparent(pix.path.c_str(), &w, &h, 0, 0, 0, 0); });
    ASSERT_NE(rgba, nullptr) << said;
    EXPECT_EQ(bytes_of(rgba, 4), "\x0c\x0b\x0a\xff");
    std::free(rgba);
}

}  // namespace
