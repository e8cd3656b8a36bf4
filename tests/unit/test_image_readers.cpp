// The raw PPM/PGM reader: what it accepts, and headers it refuses because the file cannot hold
// what they claim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/output.h"
#include "scenery/image_readers.h"

namespace {

// Raw images held in strings are parsed straight from memory, and the pixel buffer, the size and
// the console text come back together for comparison with a table row. An accepted image must give
// exact bytes and print nothing; a refused one must give a null buffer and a telling message. The
// test that receives the buffer frees it. The last test goes through the functions that open
// files, using paths that do not exist.
struct Read {
    unsigned char* pixels;
    int w, h;
    std::string said;
};

// The size starts at -1, so a size the reader failed to set cannot pass for a real one. Capture is
// on only during the call, and the text is copied because the next call clears it.
Read parse(const std::string& bytes) {
    Read r{nullptr, -1, -1, ""};
    captured_output.clear();
    capture_output = 1;
    r.pixels = parse_ppm_pgm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "test.ppm", &r.w, &r.h);
    capture_output = 0;
    r.said = captured_output;
    return r;
}

TEST(ImageReaders, AcceptedImages) {
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
        // Its length also decides how many bytes are read from the buffer, so it has to be width *
        // height * 3. All the images are one row high, so row order does not show here.
        std::string rgb;
    } cases[] = {
        {"P6", std::string("P6\n2 1\n255\n") + "\x01\x02\x03\xff\x80\x7f", 2, 1, "\x01\x02\x03\xff\x80\x7f"},
        {"comments and blanks", std::string("P6 # a comment\n#another\n 1\t1 255\n") + "abc", 1, 1, "abc"},
        {"PGM grey in three channels", std::string("P5\n2 1\n255\n") + "\x10\x20", 2, 1, "\x10\x10\x10\x20\x20\x20"},
        {"two-byte samples scaled", std::string("P5\n1 1\n65535\n") + "\xff\xff", 1, 1, "\xff\xff\xff"},
        {"maxval 15 scaled", std::string("P5\n1 1\n15\n") + "\x0f", 1, 1, "\xff\xff\xff"},
        {"extra bytes after the pixels", std::string("P6\n1 1\n255\n") + "xyzMORE", 1, 1, "xyz"},
    };
    for (const Case& c : cases) {
        Read r = parse(c.bytes);
        // ASSERT rather than EXPECT, because the lines below read through the pointer.
        ASSERT_NE(r.pixels, nullptr) << c.what << ": " << r.said;
        EXPECT_EQ(r.w, c.w) << c.what;
        EXPECT_EQ(r.h, c.h) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(r.pixels), c.rgb.size()), c.rgb) << c.what;
        EXPECT_EQ(r.said, "") << c.what;
        std::free(r.pixels);
    }
}

// The claimed size is weighed against the bytes present: 2 * 2 * 3 needs 12 and 11 are there, and
// one pixel of two-byte samples needs 6 and has 3. The 8192 by 8192 header passes the size limit
// but would need 201326592 bytes.
TEST(ImageReaders, RefusedHeadersLeaveNoImage) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"plain PPM", "P3\n1 1\n255\n0 0 0\n", "Can handle only raw (binary) PPM or PGM files."},
        {"empty", "", "Can handle only raw (binary) PPM or PGM files."},
        {"short pixels", std::string("P6\n2 2\n255\n") + "abcdefghijk", "is too short"},
        {"two-byte samples short", std::string("P6\n1 1\n65535\n") + "abc", "is too short"},
        {"huge claim in a small file", "P6\n8192 8192\n255\n", "is too short"},
        {"beyond 8192", "P6\n8193 2\n255\n", "unacceptable size of (8193, 2) for image, aborting load"},
        {"zero width", "P5\n0 5\n255\n", "unacceptable size of (0, 5)"},
        {"maxval 0", "P5\n1 1\n0\n ", "absurd dimensions"},
        {"overflowing number", "P6\n99999999999 1\n255\n", "bad header"},
        {"missing height", "P6\n12", "bad header"},
        {"no byte after the header", "P6\n1 1\n255", "bad header"},
    };
    for (const Case& c : cases) {
        Read r = parse(c.bytes);
        EXPECT_EQ(r.pixels, nullptr) << c.what;
        EXPECT_NE(r.said.find(c.message), std::string::npos) << c.what << ": " << r.said;
        std::free(r.pixels);
    }
}

TEST(ImageReaders, MissingFilesAreReported) {
    int w, h;
    // Cleared once for both printing readers, so their messages collect in one text and are
    // searched for rather than compared whole.
    captured_output.clear();
    capture_output = 1;
    EXPECT_EQ(load_pix_image("/nonexistent/folder/x.pix", &w, &h), nullptr);
    EXPECT_EQ(load_ppm_pgm("/nonexistent/folder/x.ppm", &w, &h), nullptr);
    // Emptied so that text left by an earlier call cannot satisfy the comparison below.
    text_buffer[0] = 0;
    EXPECT_EQ(load_pam_plain("/nonexistent/folder/x.pam", &w, &h), nullptr);
    capture_output = 0;
    EXPECT_NE(captured_output.find("can't open file `/nonexistent/folder/x.pix'"), std::string::npos) << captured_output;
    EXPECT_NE(captured_output.find("can't open file `/nonexistent/folder/x.ppm'"), std::string::npos) << captured_output;
    // The PAM reader leaves its open failure for the caller to report.
    EXPECT_STREQ(text_buffer, "!can't open image file `/nonexistent/folder/x.pam'");
}

}  // namespace
