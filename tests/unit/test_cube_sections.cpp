// CUBE records: the bit packing over every code position (codes straddle bytes, 1-padding), the
// knot-component and engine writers read back by the record reader, and the native-section
// reader's refusals, each leaving the knot as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "io/cube_record.h"
#include "io/direction_letters.h"
#include "knot_test_support.h"
#include "lattice/cube_sections.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::Chain;

namespace {

// Builds the expected bytes by hand, highest byte first, so 18 gives 00 00 00 12 in hex. The
// initializer list keeps the zero bytes, where building from a C string would stop at the first of
// them.
std::string be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// A record of the given codes from the origin as the writer makes it.
std::string record_of(const std::vector<int>& codes) {
    // The head is 24 bytes: the tag, the length, the count and three start coordinates, four bytes
    // each. The codes follow, and finish() must come last because it completes the final, partly
    // filled byte.
    return capture_stream([&](FILE* f) {
        write_cube_record_head(f, static_cast<int>(codes.size()), IVec3{0, 0, 0});
        CubeBitWriter bits(f);
        for (int c : codes) bits.code(c);
        bits.finish();
    });
}

}  // namespace

// Codes at every bit offset of a byte: the points read back are the walk the codes describe (the
// closing code is checked for validity only, so the walk need not close).
TEST(CubeBits, EveryCountPacksAndReadsBack) {
    // Eight consecutive counts already give every remainder of 3n modulo 8, so this range meets
    // each possible fill of the last byte, including the exactly full one at n = 8, 16 and 24.
    for (int n = 4; n <= 27; n++) {
        std::vector<int> codes;
        // Since 5 is -1 modulo 6, the codes count down from n % 6 and wrap. For n = 4 they are 4,
        // 3, 2, 1, and from n = 6 on all six codes occur.
        for (int i = 0; i < n; i++) codes.push_back((i * 5 + n) % 6);
        const std::string bytes = record_of(codes);
        ASSERT_EQ(bytes.size(), 24u + (3u * n + 7) / 8) << n;
        // The length field leaves out the tag and itself. For n = 4 it is 16 bytes of count and
        // start plus 2 of codes, 18, while the whole record takes 26.
        EXPECT_EQ(bytes.substr(4, 4), be32(cube_record_length(n)));
        if ((3 * n) % 8) {
            const unsigned last = static_cast<unsigned char>(bytes.back());
            const int used = (3 * n) % 8;
            // Codes fill a byte from its low bits up, so shifting the used bits out leaves just
            // the padding. With n = 4, 12 bits leave 4 used in the second byte, and its upper four
            // must be ones.
            EXPECT_EQ(last >> used, 0xFFu >> used) << "padding of n = " << n;
        }
        std::vector<Vec3> pts(n);
        int got = 0;
        FILE* f = stream_over(bytes);
        ASSERT_TRUE(read_cube_record(&got, f, pts.data(), n)) << n;
        std::fclose(f);
        ASSERT_EQ(got, n);
        IVec3 p{0, 0, 0};
        for (int i = 1; i < n; i++) {
            // Code i - 1 leads from point i - 1 to point i. The last code would lead back to the
            // start and yields no point of its own, which is why n codes give n points.
            const IVec3& s = cube_code_step(codes[i - 1]);
            p = IVec3{p.x + s.x, p.y + s.y, p.z + s.z};
            EXPECT_EQ(pts[i].x, p.x) << n << " " << i;
            EXPECT_EQ(pts[i].y, p.y) << n << " " << i;
            EXPECT_EQ(pts[i].z, p.z) << n << " " << i;
        }
    }
}

TEST(CubeBits, StepCodesAndTheBadStepValue) {
    const IVec3 steps[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int c = 0; c < 6; c++) EXPECT_EQ(cube_step_code(steps[c]), c);
    EXPECT_EQ(cube_step_code(IVec3{1, 1, 0}), -1);
    EXPECT_EQ(cube_step_code(IVec3{0, 0, 0}), -1);
    // Each coordinate sets one bit: x = -1 gives 2^0, y = 1 gives 2^4 and z = 0 gives 2^5,
    // together 49.
    EXPECT_EQ(cube_bad_step_value(IVec3{-1, 1, 0}), 1 | 16 | 32);
    // The exponents for x and y would be 1001 and -997, so both are left out and only the 32 from
    // z remains.
    EXPECT_EQ(cube_bad_step_value(IVec3{1000, -1000, 0}), 32);  // no shift beyond the int's bits
    EXPECT_EQ(cube_record_length(4), 18u);
    EXPECT_EQ(cube_record_length(8), 19u);
}

// The CUBE code, the engine's direction of that index and the NEWS letter agree for every unit step.
TEST(CubeBits, CodesDirectionsAndLettersAgree) {
    for (int c = 0; c < 6; c++) {
        const IVec3& s = cube_code_step(c);
        EXPECT_EQ(clk_direction_index(s), c);
        char letter = '?';
        ASSERT_TRUE(increment_to_direction_letter(&letter, s)) << c;
        EXPECT_EQ(letter, clk_directions.names[c][0]) << c;
    }
    const IVec3 not_unit[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, -1, 1}, {0, 0, -2}};
    for (const IVec3& s : not_unit) {
        // The marker shows that a refused step leaves the caller's letter untouched.
        char letter = '?';
        EXPECT_FALSE(increment_to_direction_letter(&letter, s));
        EXPECT_EQ(letter, '?');
    }
}

TEST(CubeSections, KnotComponentWriterMatchesTheWorkedExample) {
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}, {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    const std::string square = capture_stream([](FILE* f) { EXPECT_EQ(write_cube_component(f, 0), 1); });
    // The square's steps +x, +y, -x, -y have codes 1, 0, 2, 3. Packed three bits each from the low
    // end they make 0x681, and the four padding ones raise it to 0xF681, stored low byte first as
    // 81 F6.
    EXPECT_EQ(square, "CUBE" + be32(18) + be32(4) + be32(0) + be32(0) + be32(0) + "\x81\xF6");
    testing::internal::CaptureStderr();
    // The very first step of this component is the diagonal, so the writer has put out the head
    // but no code when it gives up and returns 0. The value in its message is 4 | 16 | 32 = 52.
    const std::string diagonal = capture_stream([](FILE* f) { EXPECT_EQ(write_cube_component(f, 1), 0); });
    // 2^(x+1) | 2^(y+3) | 2^(z+5) for the step (1, 1, 0).
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad increment (52) (1 1 0)\n");
    EXPECT_EQ(diagonal.size(), 24u) << "the record is left unfinished after its head";
}

TEST(CubeSections, EngineRecordsAreTheRingsInKnotCoordinates) {
    // The lattice dimensions are global, so they are copied here and put back at the end for the
    // tests that run later.
    ClkLattice saved = clk_lattice;
    clk_set_lattice_dimensions(32, 32, 32);
    const Chain a = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    // The negative y checks that start coordinates keep their sign through the unsigned four-byte
    // fields.
    const Chain b = {{6, -4, 3}, {7, -4, 3}, {7, -3, 3}, {6, -3, 3}};
    ClkEngine* e = build_engine({a, b}, 0);
    const std::string bytes = capture_stream([&](FILE* f) { EXPECT_EQ(write_engine_cube_components(f, e), 1); });
    FILE* f = stream_over(bytes);
    // Records come in the order of the engine's component list. Each read has to stop exactly at
    // the end of its record, or the next one would not find its tag.
    for (const ClkComponent* c = e->first_component; c; c = c->next) {
        std::vector<Vec3> pts(64);
        int n = 0;
        ASSERT_TRUE(read_cube_record(&n, f, pts.data(), 64));
        ASSERT_EQ(n, c->edge_count);
        const ClkEdge* edge = c->first;
        for (int i = 0; i < n; i++, edge = edge->next) {
            // Edge starts are held in the engine's shifted coordinates. Taking the offset away
            // gives the knot coordinates that the record carries.
            EXPECT_EQ(pts[i].x, edge->start.x - e->offset.x);
            EXPECT_EQ(pts[i].y, edge->start.y - e->offset.y);
            EXPECT_EQ(pts[i].z, edge->start.z - e->offset.z);
        }
    }
    int n = 0;
    Vec3 spare[4];
    EXPECT_FALSE(read_cube_record(&n, f, spare, 4)) << "exactly two records";
    std::fclose(f);
    clk_destroy_engine(e);
    clk_lattice = saved;
}

// The section body after the tag: length, n, start, codes. Refusals keep the knot's beads and its
// last component as they were.
TEST(CubeSections, NativeSectionReaderRefusesUnsoundSections) {
    const std::string square_codes = "\x81\xF6";
    // The start is fixed at (1, 2, 3), away from the origin and from the existing square, so that
    // misplaced beads would show. Length and count are passed separately to let a case make them
    // disagree.
    auto body = [&](uint32_t length, uint32_t n, const std::string& codes) {
        return be32(length) + be32(n) + be32(1) + be32(2) + be32(3) + codes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool component_open;
        int ok;
    } cases[] = {
        {"a sound square", body(18, 4, square_codes), true, 1},
        {"two vertices", body(17, 2, "\x11"), true, 0},
        {"no vertices", body(16, 0, ""), true, 0},
        {"a negative count", body(18, 0xFFFFFFFFu, square_codes), true, 0},
        {"a length that is not the count's", body(19, 4, square_codes + "\x00"), true, 0},
        {"a 0 padding bit", body(18, 4, "\x81\x76"), true, 0},
        {"code 7", body(18, 4, "\xFF\xFF"), true, 0},
        {"cut short", body(18, 4, "\x81"), true, 0},
        {"more beads than room", body(((3u * 30000 + 7) >> 3) + 16, 30000, ""), true, 0},
        {"no component at all", body(18, 4, square_codes), false, 0},
    };
    // This flag is global as well and is cleared again after the loop.
    params.silent = 1;
    for (const Case& c : cases) {
        if (c.component_open) build_test_knot({{{{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}}, true}});
        else build_test_knot({});
        const int beads = knot.bead_count;
        if (c.component_open) {
            // The reader fills the last component and does not create one, so the caller opens it
            // first. It starts at the next free bead, 4 here, and the -1 marks that it has no
            // beads yet.
            ComponentRecord& r = knot.component_table[knot.component_count++];
            r.first_bead = knot.bead_count;
            r.last_bead = -1;
            r.closed = 1;
        }
        // Counted after the component is opened, so the check below demands that the reader
        // neither adds a component nor drops the open one, even on refusal.
        const int components = knot.component_count;
        FILE* f = stream_over(c.bytes);
        EXPECT_EQ(read_cube_component(f), c.ok) << c.what;
        std::fclose(f);
        EXPECT_EQ(knot.component_count, components) << c.what;
        if (c.ok) {
            ASSERT_EQ(knot.bead_count, 8);
            EXPECT_EQ(knot.component_table[1].first_bead, 4);
            EXPECT_EQ(knot.component_table[1].last_bead, 7);
            // The new beads 4 to 7 walk from (1, 2, 3) by codes 1, 0, 2, so bead 6 lies at (2, 3,
            // 3).
            EXPECT_EQ(knot.bead_positions[6].x, 2);
            EXPECT_EQ(knot.bead_positions[6].y, 3);
            // The ring closes on the new component's own first bead and not on bead 0.
            EXPECT_EQ(knot.next_bead[7], 4);
        } else {
            EXPECT_EQ(knot.bead_count, beads) << c.what;
            if (beads) {
                EXPECT_EQ(knot.bead_positions[0].x, 5) << c.what;
            }
        }
    }
    params.silent = 0;
}
