// Per-bead colour records: the bead ranges of getminmax, the CBC1 section's bytes (a golden file of a
// 10-bead knot), the round trip through setValues, and the reader's refusal of malformed sections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "io/native_file.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "render/colour/bead_colours.h"
#include "render/lighting/surface_effects.h"

namespace {

// Big-endian bytes of v: the shift runs 24, 16, 8, 0 and the cast keeps the low eight bits, so
// be32(114) is 00 00 00 72.
std::string be32(uint32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; k++) s[static_cast<size_t>(k)] = static_cast<char>(v >> (24 - 8 * k));
    return s;
}
// Copies the bit pattern rather than converting the value, so 0.5f becomes 3f 00 00 00.
std::string bef(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return be32(u);
}

std::vector<Vec3> circle(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    return p;
}

// The default knot has a closed component on beads 0 to 5 and an open one on beads 6 to 9. The
// records, maxRadius and cbc_mode are globals, so each test starts by setting them again.
class BeadColours : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!command_exists("cbc")) register_all_commands();
        set_default_parameters();
        build_test_knot({{circle(6), true}, {circle(4), false}});
        cbcAlloc();
        // The records outlive a test, so bytes set by an earlier one must be cleared here.
        for (BeadColourRecord& r : bead_colour_records) r = BeadColourRecord();
        maxRadius = 0.5f;
        cbc_mode = 1;
    }
    // With cbc_mode at 0 no section is written, so tests outside this fixture do not inherit one.
    void TearDown() override { cbc_mode = 0; }
    static std::string section() {
        return capture_stream([](FILE* f) { save_CBC1_section(f); });
    }
    // Reads a section body (everything after the tag), messages caught.
    static int read(const std::string& body, std::string* said = nullptr) {
        FILE* f = stream_over(body);
        // Cleared first, so that said receives the messages of this read alone.
        captured_output.clear();
        capture_output = 1;
        int ok = handle_CBC1_section(f);
        capture_output = 0;
        std::fclose(f);
        if (said) *said = captured_output;
        return ok;
    }
};

// The expected ranges follow from the fixture's knot: two words select all beads, 0 to 9, and
// "comp 1" selects the second component, 6 to 9. A reversed pair such as 5 2 is accepted and comes
// back unsorted.
TEST_F(BeadColours, BeadRanges) {
    struct Case {
        int count;
        const char *w3, *w4;
        int ok, first, last;
        const char* message;
    } cases[] = {
        {2, "", "", 1, 0, 9, nullptr},
        {3, "3", "", 1, 3, 3, nullptr},
        {3, "10", "", 0, 0, 0, "bad value of 10 for bead index"},
        {3, "x", "", 0, 0, 0, "expecting an integer, got `x'"},
        {4, "2", "5", 1, 2, 5, nullptr},
        {4, "5", "2", 1, 5, 2, nullptr},
        {4, "-1", "5", 0, 0, 0, "at least one bad value of -1 or 5 for bead index"},
        {4, "comp", "1", 1, 6, 9, nullptr},
        {4, "comp", "9", 0, 0, 0, "no component numbered `9"},
        {4, "comp", "y", 0, 0, 0, "expecting an integer, got `y'"},
        {4, "x", "1", 0, 0, 0, nullptr},
        {5, "1", "2", 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w3) + " " + c.w4);
        auto type = [](const char* w) -> unsigned char {
            char* end;
            // An empty word needs its own test: strtol would stop at its terminator and it would
            // pass for an integer.
            if (!*w) return ARG_TEXT;
            std::strtol(w, &end, 10);
            return *end ? ARG_TEXT : ARG_INT;
        };
        // No accepted case expects -7, so a success that leaves either output unset fails.
        int first = -7, last = -7;
        captured_output.clear();
        capture_output = 1;
        // atoi gives 0 for "x" and "comp"; only the type argument tells these from a real 0.
        int ok = getminmax(c.count, c.w3, type(c.w3), std::atoi(c.w3), c.w4, type(c.w4), std::atoi(c.w4), &first, &last);
        capture_output = 0;
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else if (c.message) {
            EXPECT_NE(captured_output.find(c.message), std::string::npos) << captured_output;
        } else {
            EXPECT_FALSE(captured_output.empty());
        }
    }
}

// Two beads write nothing; ten beads write L = 114 and 122 bytes, bead RGBA before cylinder RGBA.
TEST_F(BeadColours, SectionLayout) {
    build_test_knot({{circle(2), false}});
    EXPECT_EQ(section(), "");
    build_test_knot({{circle(10), true}});
    cbc_mode = 0;
    EXPECT_EQ(section(), "");
    cbc_mode = 1;
    unsigned char* b = bead_colour_records[3].bytes;
    b[CBC_BEAD_R] = 1, b[CBC_BEAD_R + 3] = 4, b[CBC_CYL_R] = 5, b[CBC_CYL_R + 3] = 8;
    b[CBC_BEAD_RADIUS] = 9, b[CBC_CYL_RADIUS] = 10, b[CBC_RESERVED] = 11;
    std::string s = section();
    // 4 bytes of tag, 4 of length, 10 entries of 11 bytes and 4 of maxRadius. The length field
    // counts only what follows it, 110 + 4 = 114.
    ASSERT_EQ(s.size(), 122u);
    EXPECT_EQ(s.substr(0, 8), "CBC1" + be32(114));
    // Skips tag and length, then the entries of beads 0 to 2, so bead 3 starts at offset 41.
    std::string entry = s.substr(8 + 3 * 11, 11);
    // The explicit length is needed because the literal contains zero bytes, which would otherwise
    // end the string.
    EXPECT_EQ(entry, std::string("\x01\0\0\x04\x05\0\0\x08\x09\x0a\x0b", 11));
    EXPECT_EQ(s.substr(118), bef(0.5f));
}

// What brad, crad, bcol and ccol set comes back through a write and a read; an unedited record
// writes zero bytes and comes back black, transparent and without radius.
TEST_F(BeadColours, RoundTripThroughSetValues) {
    build_test_knot({{circle(10), true}});
    BeadColourRecord& r = bead_colour_records[2];
    // In memory the cylinder RGBA comes first (10 to 40) and the bead RGBA second (200 to 255),
    // the reverse of the file's order, so writer and reader must both swap the two groups.
    unsigned char bytes[11] = {10, 20, 30, 40, 200, 100, 50, 255, 128, 255, 7};
    std::memcpy(r.bytes, bytes, 11);
    std::string s = section();
    for (BeadColourRecord& x : bead_colour_records) x = BeadColourRecord();
    // Differs from the saved 0.5, so the value checked below can only come from the section.
    maxRadius = 0.1f;
    // Drops the four tag bytes, since the reader starts at the length.
    ASSERT_EQ(read(s.substr(4)), 1);
    EXPECT_FLOAT_EQ(maxRadius, 0.5f);
    const BeadColourRecord& back = bead_colour_records[2];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.bytes), 11), std::string(reinterpret_cast<char*>(bytes), 11));
    EXPECT_DOUBLE_EQ(back.cyl_colour[1], 20 / 255.0);
    EXPECT_DOUBLE_EQ(back.bead_colour[0], 200 / 255.0);
    EXPECT_DOUBLE_EQ(back.bead_alpha, 1.0);
    // A radius byte is a fraction of maxRadius: 128 gives 0.5 * 128 / 255, about 0.251, and 255
    // gives the full 0.5.
    EXPECT_NEAR(back.bead_radius, 0.5 * 128 / 255, 1e-7);
    EXPECT_NEAR(back.cyl_radius, 0.5, 1e-7);
    const BeadColourRecord& plain = bead_colour_records[0];
    EXPECT_EQ(plain.bead_colour[0], 0);
    EXPECT_EQ(plain.bead_alpha, 0);
    EXPECT_EQ(plain.bead_radius, 0);
}

// A valid length is 4 + 11 n, so 15 announces one entry. 20 leaves 16 bytes, which is no whole
// number of entries, and the last body ends before maxRadius.
TEST_F(BeadColours, ReaderRefusesMalformedSections) {
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"length below 4", be32(3) + bef(0.5f)},
        {"length not 4 + 11 n", be32(20) + std::string(16, '\0') + bef(0.5f)},
        {"more entries than the file holds", be32(4 + 11 * 500) + std::string(22, '\0') + bef(0.5f)},
        {"negative maxRadius", be32(15) + std::string(11, '\1') + bef(-1.0f)},
        {"maxRadius not finite", be32(15) + std::string(11, '\1') + bef(NAN)},
        {"short read", be32(15) + std::string(11, '\1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry bytes in these bodies are 0 or 1, so a 99 that survives shows that the refused
        // read left this byte alone.
        bead_colour_records[0].bytes[0] = 99;
        EXPECT_EQ(read(c.body), 0);
        EXPECT_EQ(bead_colour_records[0].bytes[0], 99);
        EXPECT_FLOAT_EQ(maxRadius, 0.5f);
    }
}

// A section with more entries than records grows the records instead of writing past them.
TEST_F(BeadColours, ReaderGrowsTheRecords) {
    size_t n = bead_colour_records.size() + 3;
    std::string body = be32(static_cast<uint32_t>(4 + 11 * n));
    // Fill values run from 1 to 200 and are never 0, so an entry that was not stored cannot pass
    // for a default record.
    for (size_t i = 0; i < n; i++) body += std::string(11, static_cast<char>(i % 200 + 1));
    body += bef(0.25f);
    ASSERT_EQ(read(body), 1);
    ASSERT_GE(bead_colour_records.size(), n);
    // The cast to unsigned char matches the stored byte, as fill values above 127 may be negative
    // as char.
    EXPECT_EQ(bead_colour_records[n - 1].bytes[CBC_RESERVED], static_cast<unsigned char>((n - 1) % 200 + 1));
}

// A 10-bead knot with its CBC1 section, byte for byte as the format lays it out.
TEST_F(BeadColours, GoldenTenBeadFile) {
    build_test_knot({{circle(10), true}});
    for (int i = 0; i < 10; i++) {
        unsigned char* b = bead_colour_records[static_cast<size_t>(i)].bytes;
        // Values run from 0 to 109 without repeats, so any swapped bytes or beads change the
        // output.
        for (int k = 0; k < 11; k++) b[k] = static_cast<unsigned char>(i * 11 + k);
    }
    std::string got = capture_stream([](FILE* f) { write_native_knot_file(f); });
    std::ifstream in(std::string(QX_SOURCE_HOME) + "/../tests/fixtures/knotfiles/cbc_ten_beads.k", std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    if (got != want.str()) {
        // On a mismatch the bytes produced are kept in the temporary directory, to compare with
        // the fixture.
        std::ofstream(testing::TempDir() + "cbc_ten_beads.k", std::ios::binary) << got;
    }
    EXPECT_EQ(got, want.str());
    size_t at = got.find("CBC1");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(got.substr(at + 4, 4), be32(114));
    // Reading the file back gives the same records.
    for (BeadColourRecord& x : bead_colour_records) x = BeadColourRecord();
    // Empties the knot, so the count of 10 below must come from the file.
    build_test_knot({});
    FILE* f = stream_over(got);
    EXPECT_EQ(read_native_knot_file(f), 1);
    std::fclose(f);
    EXPECT_EQ(knot.bead_count, 10);
    for (int k = 0; k < 11; k++) EXPECT_EQ(bead_colour_records[9].bytes[k], 99 + k);
}

}  // namespace
