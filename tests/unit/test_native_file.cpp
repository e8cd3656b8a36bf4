// The native knot file: byte-exact output of the writer for each coordinate format, round trips,
// and the reader's handling of the framing rules and of truncated, malformed and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "render/colour/component_style.h"
#include "model/tangle_holders.h"
#include "io/native_file.h"
#include "knot_test_support.h"
#include "native_bytes.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "model/view_matrix.h"

namespace {

using native_test::Bytes;

// Fixed framing around every file built here, 16 bytes in front and 8 behind. The size sums and
// the truncation test below count on these two lengths.
std::string header() { return std::string("Quixoran 1.0  \f\n", 16); }
std::string end_mark() { return std::string("endf\n\n\n\n", 8); }

const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Writer and reader work on globals that outlive a test, so each test begins here and most end
// here. The holder table is only ever grown, to at least 102. The view matrix, save_rmasses and
// the default-masses flag are not named here; tests that change them put them back themselves.
void reset_file_state() {
    set_default_parameters();
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    knot_drawing_mode = 1;
    knot_fraction = KnotFraction();
    tangle_holder_count = 0;
    knot.cluster_count = 0;
    set_knot_name(nullptr);
    bead_index_offset = 0;
}

// Writes the current global knot in one coordinate format: 0 is LOCF, 1 LOCS, 2 LOCC, 4 LOCI and
// 14 LOCD. The format goes back to 0 afterwards, so a later write does not inherit it.
std::string write_current(int sformat) {
    params.sformat = sformat;
    std::string out = capture_stream([](FILE* f) { write_native_knot_file(f); });
    params.sformat = 0;
    return out;
}

// The reader runs a file's command lines through the executor, which needs the commands.
void ensure_commands() {
    // One known command stands for the whole table, which keeps the registration from running
    // twice in one process.
    if (!command_exists("save")) register_all_commands();
}

struct ReadResult {
    int status;
    std::string messages;
};

// Reads bytes into an empty knot (or appends, when keep is set), capturing what was printed.
ReadResult read_bytes(const std::string& bytes, bool keep = false) {
    ensure_commands();
    if (!keep) build_test_knot({});
    // Clears what an earlier read left pending, so that each result depends on these bytes alone.
    reset_native_read_state();
    FILE* f = stream_over(bytes);
    captured_output.clear();
    // Capturing is on for the read only, and the buffer is emptied before it, so the messages
    // returned all belong to this read.
    capture_output = 1;
    int status = read_native_knot_file(f);
    capture_output = 0;
    std::fclose(f);
    return {status, captured_output};
}

}  // namespace

TEST(NativeWriter, UnitSquareLocfIsExactlyTheFormatsBytes) {
    reset_file_state();
    build_test_knot({{kSquare, true}});
    Bytes want;
    want.raw(header()).tag("comp").tag("Attr").u32(1).tag("LOCF").u32(48);
    for (const Vec3& p : kSquare) want.f32(p.x).f32(p.y).f32(p.z);
    want.raw(end_mark());
    std::string got = write_current(0);
    // The sum is 16 for the header, 4 for comp, 8 for Attr and its word, 8 for the LOCF tag and
    // length, 48 for the points and 8 for the end mark.
    EXPECT_EQ(got.size(), 92u);
    EXPECT_EQ(got, want.s);
}

TEST(NativeWriter, EachCoordinateFormatsBytes) {
    reset_file_state();
    build_test_knot({{kSquare, true}});
    // Everything around the coordinates is the same for each format, so a mismatch below points to
    // the coordinate section itself.
    auto frame = [](const Bytes& coords) {
        Bytes b;
        b.raw(header()).tag("comp").tag("Attr").u32(1).raw(coords.s).raw(end_mark());
        return b.s;
    };
    // LOCD: exact doubles.
    Bytes d;
    // Four points of three 8-byte doubles make 96 bytes.
    d.tag("LOCD").u32(96);
    for (const Vec3& p : kSquare) d.f64(p.x).f64(p.y).f64(p.z);
    EXPECT_EQ(write_current(14), frame(d)) << "LOCD";
    // LOCS: the box is 1 wide, scale 1/64000, each coordinate 0 or 64000.
    Bytes s;
    // The length is 40: four floats, the scale and the three box minimums, take 16 bytes, and four
    // beads of three 16-bit values take 24. The formula charges the first bead to the 22. The
    // largest value, 64000, still fits an unsigned 16-bit word.
    s.tag("LOCS").u32(6 * 3 + 22).f32(static_cast<float>(1.0 / 64000)).f32(0).f32(0).f32(0);
    for (const Vec3& p : kSquare)
        s.u16(static_cast<uint16_t>(p.x * 64000)).u16(static_cast<uint16_t>(p.y * 64000)).u16(0);
    EXPECT_EQ(write_current(1), frame(s)) << "LOCS";
    // LOCC: the largest step along x and y is 1, so the scale is 0.008 and a unit step is 125;
    // z never moves, its scale is 0.
    Bytes c;
    // Six floats take 24 bytes: three scales, then the first bead in full. Only the three later
    // beads are stored as steps of 3 bytes, which gives 33.
    c.tag("LOCC").u32(3 * 3 + 24).f32(0.008f).f32(0.008f).f32(0).f32(0).f32(0).f32(0);
    // The steps are +x, +y and -x, each 1 / 0.008 = 125 units in a signed byte. The step that
    // closes the square is not stored, as the Attr flag already tells it.
    c.i8(125).i8(0).i8(0).i8(0).i8(125).i8(0).i8(-125).i8(0).i8(0);
    EXPECT_EQ(write_current(2), frame(c)) << "LOCC";
    // LOCI: integers.
    Bytes i;
    i.tag("LOCI").u32(48);
    for (const Vec3& p : kSquare)
        i.u32(static_cast<uint32_t>(p.x)).u32(static_cast<uint32_t>(p.y)).u32(static_cast<uint32_t>(p.z));
    EXPECT_EQ(write_current(4), frame(i)) << "LOCI";
}

TEST(NativeWriter, SectionOrderAndConditions) {
    reset_file_state();
    build_test_knot({{kSquare, false}});
    std::strcpy(knot.component_table[0].name, "loop");
    knot.component_table[0].red = 0.5;
    set_knot_name("sq");
    params.sview = 3;
    params.vscale = 2;
    params.trx = 1;
    // With this mode the writer adds COLR; the tests above leave the mode at its default and
    // expect none.
    params.scmode = 4;
    // A denominator of 32001 is just past the 16-bit range used by the writer, so FRAC takes two
    // 32-bit words and a length of 8. The value 32000 further down is the last that fits the
    // 4-byte form.
    knot_fraction = {7, 32001};
    std::string got = write_current(0);
    Bytes want;
    want.raw(header()).tag("NAME").u32(2).raw("sq").tag("VIEW").u32(128);
    // The matrix is expected exactly as its 128 bytes lie in memory, with no conversion.
    want.s.append(reinterpret_cast<const char*>(view_matrix.m), 128);
    want.tag("VSCL").u32(4).f32(2).tag("TXYZ").u32(12).f32(1).f32(0).f32(0);
    want.tag("FRAC").u32(8).u32(7).u32(32001);
    want.tag("comp").tag("Attr").u32(0);
    want.tag("COLR").u32(12).f32(0.5f).f32(static_cast<float>(knot.component_table[0].green));
    want.f32(static_cast<float>(knot.component_table[0].blue));
    want.tag("NAMC").u32(4).raw("loop").tag("LOCF").u32(48);
    for (const Vec3& p : kSquare) want.f32(p.x).f32(p.y).f32(p.z);
    want.raw(end_mark());
    EXPECT_EQ(got, want.s);

    // With sview 1 only VIEW; a small fraction takes 16-bit values.
    params.sview = 1;
    knot_fraction = {7, 32000};
    got = write_current(0);
    EXPECT_NE(got.find("VIEW"), std::string::npos);
    // VSCL stands here for the sections that sview 3 adds; the scale is still 2, so its absence
    // comes from the setting and not from the value.
    EXPECT_EQ(got.find("VSCL"), std::string::npos);
    Bytes frac;
    frac.tag("FRAC").u32(4).u16(7).u16(32000);
    EXPECT_NE(got.find(frac.s), std::string::npos);
    reset_file_state();
}

TEST(NativeWriter, UnknownFormatWritesNoCoordinates) {
    reset_file_state();
    build_test_knot({{kSquare, true}});
    captured_output.clear();
    capture_output = 1;
    std::string got = write_current(7);
    capture_output = 0;
    EXPECT_NE(captured_output.find("bad value (7) for save format"), std::string::npos);
    // All the coordinate tags begin with LOC, so one search rules out every format.
    EXPECT_EQ(got.find("LOC"), std::string::npos);
}

// Each format reads back to the same beads, to its precision: LOCD and LOCI exactly, LOCF to single
// precision, LOCS to half its step of (box size) / 64000, LOCC to half a step unit (0.008 of the
// largest step) per step taken, as its errors add up along the component.
TEST(NativeFile, RoundTripsEveryCoordinateFormat) {
    // The two components differ in what matters to the formats: a closed curve of 60 beads with
    // uneven steps, and an open zigzag of 12 whose extent and largest step differ on each axis.
    std::vector<Vec3> trefoil, ring;
    for (int i = 0; i < 60; i++) {
        double t = 2 * M_PI * i / 60;
        trefoil.push_back({std::sin(t) + 2 * std::sin(2 * t), std::cos(t) - 2 * std::cos(2 * t), -std::sin(3 * t)});
    }
    for (int i = 0; i < 12; i++) ring.push_back({5.0 + i, -3.0 * (i % 3), 0.25 * i});
    for (int sformat : {14, 0, 1, 2, 4}) {
        reset_file_state();
        std::vector<TestComponent> comps = {{trefoil, true}, {ring, false}};
        // LOCI stores whole numbers, so the points are scaled by 10 and rounded first. The rounded
        // points also replace the originals in comps, and the comparison below uses them.
        if (sformat == 4)
            for (TestComponent& tc : comps)
                for (Vec3& p : tc.points) p = {std::round(p.x * 10), std::round(p.y * 10), std::round(p.z * 10)};
        build_test_knot(comps);
        std::string bytes = write_current(sformat);
        ReadResult r = read_bytes(bytes);
        ASSERT_EQ(r.status, 1) << sformat << r.messages;
        ASSERT_EQ(knot.component_count, 2);
        ASSERT_EQ(knot.bead_count, static_cast<int>(comps[0].points.size() + comps[1].points.size()));
        EXPECT_EQ(knot.component_table[0].closed, 1);
        EXPECT_EQ(knot.component_table[1].closed, 0);
        // Runs on over both components, because the beads of all components lie one after another
        // in a single array.
        int b = 0;
        for (const TestComponent& tc : comps) {
            const std::vector<Vec3>& pts = tc.points;
            // Finds the box and the largest step on each axis from the source points, to derive
            // the error that LOCS and LOCC may make.
            Vec3 hi = pts[0], lo = pts[0], big = {0, 0, 0};
            for (size_t k = 0; k < pts.size(); k++) {
                // The index wraps so that the last bead of a closed component steps to the first;
                // the test on closed below keeps this step out for an open one.
                const Vec3& n = pts[(k + 1) % pts.size()];
                for (int a = 0; a < 3; a++) {
                    hi[a] = std::fmax(hi[a], pts[k][a]);
                    lo[a] = std::fmin(lo[a], pts[k][a]);
                    if (tc.closed || k + 1 < pts.size()) big[a] = std::fmax(big[a], std::fabs(n[a] - pts[k][a]));
                }
            }
            // LOCS has one scale for all three axes, taken from the longest side of the box.
            double extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
            for (size_t k = 0; k < pts.size(); k++) {
                const Vec3& q = knot.bead_positions[b++];
                for (int a = 0; a < 3; a++) {
                    // Stays 0 for formats 14 and 4, which must come back exactly.
                    double tol = 0;
                    if (sformat == 0) tol = 1e-6 * (1 + std::fabs(pts[k][a]));
                    // For the open zigzag, 11 long in x, half a step is 11 / 64000 / 2, about
                    // 0.000086. The second term allows for the single-precision scale and offset.
                    if (sformat == 1) tol = extent / 64000 / 2 + 1e-5 * (1 + std::fabs(pts[k][a]));
                    // Half of the 0.008 unit is 0.004 of the largest step, and it can be lost
                    // again at each bead. The last bead of the open zigzag, after 11 steps of 1 in
                    // x, may be off by about 0.044; the first bead, stored in full, has only the
                    // small float term.
                    if (sformat == 2) tol = k * 0.004 * big[a] + 1e-5 * (1 + k);
                    EXPECT_NEAR(q[a], pts[k][a], tol) << "sformat " << sformat << " bead " << b - 1 << " axis " << a;
                }
            }
        }
        // Links are cyclic within each component.
        EXPECT_EQ(knot.next_bead[knot.component_table[0].last_bead], 0);
        // The open component is linked from first to last as well; only its closed flag tells the
        // two kinds apart.
        EXPECT_EQ(knot.prev_bead[knot.component_table[1].first_bead], knot.component_table[1].last_bead);
    }
}

TEST(NativeFile, RoundTripsAttributesNamesViewAndHolders) {
    reset_file_state();
    build_test_knot({{kSquare, true}, {kSquare, false}});
    set_knot_name("pair");
    std::strcpy(knot.component_table[1].name, "second");
    knot.component_table[1].red = 0.25;
    params.scmode = 4;
    params.sview = 3;
    params.vscale = 0.5;
    params.trz = -4;
    view_matrix.m[1] = 0.125;
    knot_fraction = {-3, 7};
    // The two squares have beads 0 to 7, so this holder uses the ends of both components, with 7
    // the highest valid number.
    tangle_holder_count = 1;
    tangle_holders[0].beads[0] = 0;
    tangle_holders[0].beads[1] = 3;
    tangle_holders[0].beads[2] = 4;
    tangle_holders[0].beads[3] = 7;
    tangle_holders[0].reverse = 1;
    std::string bytes = write_current(14);

    // The globals are changed after writing, so the values checked below can only have come from
    // the file.
    view_matrix.m[1] = 0;
    params.vscale = 1;
    params.trz = 0;
    tangle_holder_count = 0;
    ReadResult r = read_bytes(bytes);
    ASSERT_EQ(r.status, 1) << r.messages;
    ASSERT_NE(knot_name, nullptr);
    EXPECT_STREQ(knot_name, "pair");
    EXPECT_STREQ(knot.component_table[1].name, "second");
    EXPECT_EQ(knot.component_table[1].red, 0.25);
    EXPECT_EQ(view_matrix.m[1], 0.125);
    EXPECT_EQ(params.vscale, 0.5);
    EXPECT_EQ(params.trz, -4);
    // The reader leaves the fraction in pending_fraction instead of knot_fraction, which still has
    // the value set before writing and would prove nothing here.
    EXPECT_EQ(pending_fraction.numerator, -3);
    EXPECT_EQ(pending_fraction.denominator, 7);
    ASSERT_EQ(tangle_holder_count, 1);
    EXPECT_EQ(tangle_holders[0].reverse, 1);
    EXPECT_EQ(tangle_holders[0].beads[3], 7);
    // No mass was set before writing; a holder that has been read starts with a mass of 1.
    EXPECT_EQ(tangle_holders[0].mass, 1.0);
    view_matrix.m[1] = 0;
    reset_file_state();
}

// The reader's framing and section rules on small hand-made files.
TEST(NativeReader, SectionRules) {
    reset_file_state();
    // Three beads of 12 bytes each. Most rows put this section last, so a count of 3 also shows
    // that the reader found its place again after the section under test.
    Bytes locf36;
    locf36.tag("LOCF").u32(36).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).f32(1).f32(0);
    // More beads than the capacity, whatever an earlier test grew it to.
    const uint32_t over = std::max<uint32_t>(100000, static_cast<uint32_t>(knot.bead_capacity) + 1);
    // A named string, because the row below keeps only a pointer to its characters, which must
    // stay valid until the loop has run.
    const std::string too_many = "too many beads (" + std::to_string(over) + ")";
    // Some lengths worked out: LOCC is 24 bytes plus 3 for each bead after the first, so 21 is too
    // short. THOL takes 16 bytes a holder, so 3200 is 200 of them. IDEN is a 4-byte count and 3
    // bytes an entry, hence 7 for one. WORM gives 52 but is followed by 64 bytes, and 50 does not
    // fit its pattern.
    struct Case {
        const char* what;
        std::string body;  // sections after the header
        int status;
        int beads;
        const char* message;  // expected in the output, "" for none
    } cases[] = {
        {"open component of three beads",
         Bytes().tag("comp").tag("Attr").u32(0).raw(locf36.s).s, 1, 3, ""},
        {"Xyzw carries one value", Bytes().tag("Xyzw").u32(99).tag("comp").raw(locf36.s).s, 1, 3, ""},
        {"XYZW is skipped by its length", Bytes().tag("XYZW").u32(3).raw("abc").tag("comp").raw(locf36.s).s, 1, 3, ""},
        {"xyzw has no payload", Bytes().tag("xyzw").tag("comp").raw(locf36.s).s, 1, 3, ""},
        {"X-zw fails", Bytes().tag("X-zw").s, 0, 0, "found non-alphanumeric character in section name!"},
        {"unknown section of negative length", Bytes().tag("ABCD").u32(0xFFFFFFF0).s, 0, 0,
         "Unknown section has anomolous length of -16 bytes."},
        {"LOCC of 24 bytes is one bead",
         Bytes().tag("comp").tag("LOCC").u32(24).f32(1).f32(1).f32(1).f32(4).f32(5).f32(6).s, 1, 1, ""},
        {"COMM of 180 runs", Bytes().tag("COMM").u32(180).raw("nop" + std::string(177, ' ')).tag("comp").raw(locf36.s).s,
         1, 3, ""},
        {"COMM of 181 fails", Bytes().tag("COMM").u32(181).raw(std::string(181, ' ')).s, 0, 0,
         "Command line too long in COMM section."},
        {"IDEN of length 4 sets only the count", Bytes().tag("IDEN").u32(4).u32(5).tag("comp").raw(locf36.s).s, 1, 3,
         ""},
        {"WORM skipped by its own framing", Bytes().tag("WORM").u32(52).raw(std::string(64, '\0')).tag("comp").raw(locf36.s).s,
         1, 3, ""},
        {"THOL beyond the allocated holders is skipped",
         Bytes().tag("comp").raw(locf36.s).tag("THOL").u32(16 * 200).raw(std::string(16 * 200, '\0')).s, 1, 3,
         "too many (200) tangle holders"},
        {"end of data after LOCF", Bytes().tag("comp").raw(locf36.s).s, 0, 0, "end of data before end of file"},
        {"COLR of the wrong size", Bytes().tag("comp").tag("COLR").u32(8).f32(1).f32(1).s, 0, 0,
         "COLR section wrong size"},
        {"FRAC of 5 bytes", Bytes().tag("FRAC").u32(5).s, 0, 0, "unknown size of 5 for FRAC chunk"},
        {"Twst before any component", Bytes().tag("Twst").f32(1).s, 0, 0,
         "bad value for number of components in  handle_Twst_section ()"},
        {"MASS not matching the beads", Bytes().tag("comp").raw(locf36.s).tag("MASS").u32(8).f32(1).f32(1).s, 0, 3,
         "invalid data in MASS section"},
        {"THOL of no holders", Bytes().tag("THOL").u32(8).s, 0, 0, "non-positive number of tangle holders"},
        {"negative cluster count", Bytes().tag("IDEN").u32(4).u32(0xFFFFFFFF).s, 0, 0,
         "absurd value of -1 found for number of clusters"},
        {"unknown section of absurd length", Bytes().tag("ABCD").u32(2000000000).s, 0, 0,
         "Unknown section has anomolous length of 2000000000 bytes."},
        // Beyond the literal rules: sections with no open component, lengths off their layout,
        // counts beyond the data, bead numbers beyond the beads.
        {"Attr before any component", Bytes().tag("Attr").u32(1).s, 0, 0, "Attr section with no open component"},
        {"LOCF before any component", Bytes().raw(locf36.s).s, 0, 0, "LOCF section with no open component"},
        {"COLR before any component", Bytes().tag("COLR").u32(12).f32(1).f32(1).f32(1).s, 0, 0,
         "COLR section with no open component"},
        {"LOCF length not a multiple of 12", Bytes().tag("comp").tag("LOCF").u32(13).s, 0, 0,
         "LOCF section has a length (13) that does not fit its layout"},
        {"LOCS shorter than its head", Bytes().tag("comp").tag("LOCS").u32(4).s, 0, 0,
         "LOCS section has a length (4) that does not fit its layout"},
        {"LOCC shorter than one bead", Bytes().tag("comp").tag("LOCC").u32(21).s, 0, 0,
         "LOCC section has a length (21) that does not fit its layout"},
        {"LOCD beyond the bead capacity", Bytes().tag("comp").tag("LOCD").u32(24 * over).s, 0, 0, too_many.c_str()},
        {"LOCF with a huge length", Bytes().tag("comp").tag("LOCF").u32(0xFFFFFFF0).s, 0, 0, "too many beads"},
        {"LOCF claiming more beads than it holds", Bytes().tag("comp").tag("LOCF").u32(1200).f32(1).s, 0, 0,
         "end of data before end of file"},
        {"NAME of a huge length", Bytes().tag("NAME").u32(0x7FFFFFFF).s, 0, 0, "above the limit"},
        {"THOL bead number beyond the beads",
         Bytes().tag("comp").raw(locf36.s).tag("THOL").u32(16).u32(0).u32(1).u32(2).u32(3).s, 0, 3,
         "tangle holder bead number (3) beyond the bead count (3)"},
        {"IDEN bead number beyond the beads",
         Bytes().tag("IDEN").u32(7).u32(1).u16(9).i8(1).tag("comp").raw(locf36.s).raw("endf").s, 0, 3,
         "cluster bead number (9) beyond the bead count (3)"},
        {"VIEW of the wrong size", Bytes().tag("VIEW").u32(64).s, 0, 0, "VIEW section wrong size"},
        {"short VIEW", Bytes().tag("VIEW").u32(128).raw("abc").s, 0, 0, "Read error."},
        {"WORM length not of its framing", Bytes().tag("WORM").u32(50).s, 0, 0,
         "WORM section has a length (50) that does not fit its layout"},
    };
    for (const Case& c : cases) {
        std::string bytes = header() + c.body;
        // Only files meant to succeed get the end mark; the others must fail before needing it.
        // The row with the IDEN bead number brings its own endf, because that section comes before
        // the beads and its numbers can be checked only once the bead count is known.
        if (c.status == 1) bytes += end_mark();
        ReadResult r = read_bytes(bytes);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.messages;
        if (c.status == 1) {
            // The bead count is compared for accepted files only.
            EXPECT_EQ(knot.bead_count, c.beads) << c.what;
        }
        if (*c.message) {
            // A part of the output is enough here, so a row may give just the fixed words of a
            // message. A row with an empty message demands complete silence instead.
            EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
        } else {
            EXPECT_EQ(r.messages, "") << c.what;
        }
    }
    reset_file_state();
}

TEST(NativeReader, NamesFractionsAndSmallCases) {
    reset_file_state();
    Bytes locf;
    locf.tag("LOCF").u32(36).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).f32(1).f32(0);
    // Component names of 20 and 21 characters (the longest automatic naming makes) are kept,
    // one of 22 dropped.
    ReadResult r = read_bytes(header() + Bytes().tag("comp").tag("NAMC").u32(20).raw(std::string(20, 'a')).raw(locf.s).s +
                              end_mark());
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(std::string(knot.component_table[0].name), std::string(20, 'a'));
    r = read_bytes(header() + Bytes().tag("comp").tag("NAMC").u32(21).raw(std::string(21, 'b')).raw(locf.s).s +
                   end_mark());
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(std::string(knot.component_table[0].name), std::string(21, 'b'));
    r = read_bytes(header() + Bytes().tag("comp").tag("NAMC").u32(22).raw(std::string(22, 'c')).raw(locf.s).s +
                   end_mark());
    ASSERT_EQ(r.status, 1);
    // The name alone is dropped: the read still succeeds and the component is left unnamed.
    EXPECT_STREQ(knot.component_table[0].name, "");
    // FF FF 00 03 is -1/3.
    r = read_bytes(header() + Bytes().tag("FRAC").u32(4).raw(std::string("\xFF\xFF\x00\x03", 4)).s + end_mark());
    ASSERT_EQ(r.status, 1);
    // Both halves are 16-bit words with the high byte first, and the numerator is signed, so FF FF
    // is -1 and not 65535.
    EXPECT_EQ(pending_fraction.numerator, -1);
    EXPECT_EQ(pending_fraction.denominator, 3);
    // LOCC deltas accumulate from the first bead.
    r = read_bytes(header() +
                   Bytes().tag("comp").tag("LOCC").u32(27).f32(0.5f).f32(0.25f).f32(1).f32(1).f32(2).f32(3).i8(2).i8(-4).i8(1).s +
                   end_mark());
    ASSERT_EQ(r.status, 1);
    // The length 27 is the 24-byte head with its first bead plus one step of 3 bytes.
    ASSERT_EQ(knot.bead_count, 2);
    // Each axis is the first bead plus step times scale: x = 1 + 2 * 0.5 = 2, y = 2 - 4 * 0.25 =
    // 1, z = 3 + 1 * 1 = 4.
    EXPECT_EQ(knot.bead_positions[1].x, 2.0);
    EXPECT_EQ(knot.bead_positions[1].y, 1.0);
    EXPECT_EQ(knot.bead_positions[1].z, 4.0);
    // COLR makes per-component colours visible in the modes that draw them.
    knot_drawing_mode = 3;
    r = read_bytes(header() + Bytes().tag("comp").tag("COLR").u32(12).f32(0.1f).f32(0.2f).f32(0.3f).raw(locf.s).s +
                   end_mark());
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(params.scmode, 4);
    EXPECT_EQ(params.ccmode, 4);
    // The file holds 0.3 in single precision, so the stored double is narrowed before comparing;
    // against the double 0.3 it would differ.
    EXPECT_FLOAT_EQ(static_cast<float>(knot.component_table[0].blue), 0.3f);
    // Twst is remembered; Iter waits for the knot-changed update.
    r = read_bytes(header() + Bytes().tag("comp").tag("Twst").f32(2.5f).tag("Iter").u32(77).raw(locf.s).s + end_mark());
    ASSERT_EQ(r.status, 1);
    EXPECT_TRUE(twist_seen);
    EXPECT_EQ(knot.component_table[0].twist, 2.5);
    // The count from Iter is only held in the load state at this point.
    EXPECT_EQ(knot_load_state.pending_iteration, 77);
    // A stream without the header's form feed fails quietly.
    r = read_bytes("Quixoran 1.0 no form feed");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.messages, "");
    reset_file_state();
}

// Every prefix of a good file is refused with a message, whatever section it ends in.
TEST(NativeReader, EveryTruncationFails) {
    reset_file_state();
    build_test_knot({{kSquare, true}, {kSquare, false}});
    set_knot_name("cut");
    // View, names, colours and a fraction are all switched on to give the file many kinds of
    // section, so the cuts fall inside tags, lengths and payloads of each.
    params.sview = 3;
    params.scmode = 4;
    std::strcpy(knot.component_table[0].name, "first");
    knot_fraction = {2, 5};
    std::string bytes = write_current(1);
    // The bytes are already held in a string, so the state can be cleared before the reads.
    reset_file_state();
    size_t end = bytes.size() - 8;  // the end mark
    // The shortest prefix is the bare 16-byte header. The longest ends after the letters end of
    // the tag endf; with the fourth letter the end tag would be whole, so the loop stops short of
    // it.
    for (size_t n = 16; n < end + 4; n++) {
        ReadResult r = read_bytes(bytes.substr(0, n));
        EXPECT_EQ(r.status, 0) << "prefix of " << n << " bytes";
        EXPECT_NE(r.messages.find("!"), 0u);
        EXPECT_FALSE(r.messages.empty()) << n;
    }
    // The uncut bytes must read well, or the failures above could come from the file itself and
    // not from the cuts.
    ReadResult r = read_bytes(bytes);
    EXPECT_EQ(r.status, 1);
    reset_file_state();
}

// Combining: the second knot's beads follow the first's; holders and masses refer to its beads.
TEST(NativeReader, CombineShiftsBeadNumbers) {
    reset_file_state();
    build_test_knot({{kSquare, true}});
    tangle_holder_count = 1;
    for (int i = 0; i < 4; i++) tangle_holders[0].beads[i] = i;
    save_rmasses = 1;
    // Masses of 2, 3, 4 and 5 are all different, so a shifted or swapped bead shows up below.
    for (int b = 0; b < 4; b++) knot.bead_masses[b] = 2.0 + b;
    std::string bytes = write_current(0);
    // Saving masses is switched off and the holder removed before the read, so the holder found
    // afterwards is the one from the file.
    save_rmasses = 0;
    tangle_holder_count = 0;
    build_test_knot({{kSquare, true}, {kSquare, true}, {kSquare, true}});
    // Set after the three squares are built and before the read. The reader adds this 12 to the
    // bead numbers in the file, so 0 to 3 become 12 to 15.
    bead_index_offset = knot.bead_count;
    // Passing true keeps the three squares; otherwise the knot would be emptied first and the
    // offset would point past its beads.
    ReadResult r = read_bytes(bytes, true);
    ASSERT_EQ(r.status, 1) << r.messages;
    EXPECT_EQ(knot.component_count, 4);
    EXPECT_EQ(knot.component_table[3].first_bead, 12);
    ASSERT_EQ(tangle_holder_count, 1);
    EXPECT_EQ(tangle_holders[0].beads[0], 12);
    EXPECT_EQ(tangle_holders[0].beads[3], 15);
    EXPECT_EQ(knot.bead_masses[12], 2.0);
    EXPECT_EQ(knot.bead_masses[15], 5.0);
    EXPECT_EQ(knot_load_state.masses_are_default, 0);
    // The MASS section cleared this flag, and reset_file_state does not name it, so it is set back
    // by hand for the tests that follow.
    knot_load_state.masses_are_default = 1;
    reset_file_state();
}

// A file's command line runs in secure mode (it may not write files), and the mode is put back.
TEST(NativeReader, CommandLineRunsInSecureMode) {
    reset_file_state();
    // Starts from 0, so that the last check shows the reader putting back the mode it found.
    secure_mode = 0;
    std::string line = "save zz_written_by_a_file.k";
    Bytes b;
    b.tag("comp").tag("LOCF").u32(36).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).f32(1).f32(0);
    // The line is well below the 180 bytes that a COMM section may hold, so it reaches the
    // executor and is refused there, not by the length rule.
    b.tag("COMM").u32(static_cast<uint32_t>(line.size())).raw(line);
    ReadResult r = read_bytes(header() + b.s + end_mark());
    // A refused command does not fail the file: the knot is still read and the refusal appears
    // only as a message.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find("closed world: `save' is not allowed here"), std::string::npos) << r.messages;
    // Opening for reading gives null when the file does not exist, which shows that nothing was
    // written. A file of this name already lying in the current folder would make the check fail.
    EXPECT_EQ(std::fopen("zz_written_by_a_file.k", "r"), nullptr);
    EXPECT_EQ(secure_mode, 0);
}
