// Files of many knots: the Knot-object native reader and writer (byte layout, sections of the full
// writer skipped, knots back to back, damaged lengths), the CUBE record reader and the .anim layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "io/byte_order.h"
#include "io/cube_record.h"
#include "io/movie.h"
#include "io/native_file.h"
#include "io/native_knot.h"
#include "knot_test_support.h"
#include "native_bytes.h"
#include "output_capture.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "tests/scratch_folder.h"

namespace {

using native_test::Bytes;

// The length 16 is passed along with the text, so the constant has a fixed byte count: twelve
// characters of name and version, two blanks, a form feed and a newline.
const std::string kHeader("Quixoran 1.0  \f\n", 16);
const std::string kEnd("endf\n\n\n\n", 8);
const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

std::vector<std::string> messages;
void collect(const char* text) { messages.push_back(text); }

// Routes the reader's messages into the shared list for one scope. The member initialiser saves
// the old hook before the constructor body replaces it, and the destructor puts it back even when
// an ASSERT leaves the test early. The list is emptied on entry, not on exit.
struct HookScope {
    KnotFileMessageHook saved = knot_file_message_hook;
    HookScope() {
        messages.clear();
        knot_file_message_hook = collect;
    }
    ~HookScope() { knot_file_message_hook = saved; }
};

// The colours 1, 0.5 and 0.25 have exact single-precision values, so they survive the file's
// 32-bit floats and can be compared for equality after a round trip.
Knot square_knot() {
    Knot k;
    k.addFilament();
    for (const Vec3& p : kSquare) k.addPoint(p.x, p.y, p.z);
    // Closing comes after the last point, as it adds the edge from the fourth point back to the
    // first.
    k.filaments.back().close();
    k.filaments.back().colour[0] = 1;
    k.filaments.back().colour[1] = 0.5;
    k.filaments.back().colour[2] = 0.25;
    return k;
}

// Takes the start of each edge. In a closed filament that covers every point once; an open one has
// one edge fewer than points, so the end of its last edge is added. Three open points give two
// starts and one end. A filament without edges gives an empty list.
std::vector<Vec3> points_of(const Knot& k, size_t filament) {
    std::vector<Vec3> out;
    const Filament& f = k.filaments.at(filament);
    for (const Edge& e : f.edges) out.push_back(e.a.point);
    if (!f.closed && !f.edges.empty()) out.push_back(f.edges.back().b.point);
    return out;
}

// The knot keeps what was read before a failure, so callers can check the points of a refused file
// as well as the result.
int read_bytes(const std::string& bytes, Knot& k) {
    FILE* f = stream_over(bytes);
    int ok = read_native_knot(f, k);
    std::fclose(f);
    return ok;
}

}  // namespace

TEST(KnotObjectWriter, UnnamedKnotIsHeaderSectionsPerFilamentAndEndMark) {
    Knot k = square_knot();
    Bytes want;
    // The 1 after Attr marks a closed component; COLR holds three floats, 12 bytes, and LOCF four
    // points of 12 bytes, 48 in all.
    want.raw(kHeader).tag("comp").tag("Attr").u32(1).tag("COLR").u32(12).f32(1).f32(0.5f).f32(0.25f);
    want.tag("LOCF").u32(48);
    for (const Vec3& p : kSquare) want.f32(float(p.x)).f32(float(p.y)).f32(float(p.z));
    want.raw(kEnd);
    EXPECT_EQ(capture_stream([&](FILE* f) { write_native_knot(f, k, 0); }), want.s);
}

TEST(KnotObjectWriter, NameAndMetadataInKeyOrderWithTheirLengthWords) {
    Knot k;
    k.name = "trefoil";
    // The keys are set in reverse order, so the expected bytes show that the writer sorts them
    // rather than keeping the order of insertion.
    k.metadata.set("zeta", "");
    k.metadata.set("alpha", "one");
    Bytes want;
    want.raw(kHeader).tag("NAME").u32(7).raw("trefoil");
    // The outer length 12 counts the inner key-length word (4), the key alpha (5) and the value
    // one (3). The inner 5 is what separates key from value, as no other mark stands between them.
    want.tag("META").u32(4 + 5 + 3).u32(5).raw("alphaone");
    want.tag("META").u32(4 + 4).u32(4).raw("zeta");  // an empty value: length 4 + key length
    want.raw(kEnd);
    EXPECT_EQ(capture_stream([&](FILE* f) { write_native_knot(f, k, 0); }), want.s);
    Knot back;
    ASSERT_EQ(read_bytes(want.s, back), 1);
    EXPECT_EQ(back.name, "trefoil");
    EXPECT_EQ(back.metadata.get("alpha"), "one");
    EXPECT_EQ(back.metadata.entries.size(), 2u);
}

TEST(KnotObjectReader, FullWriterFileReadsTheSamePointsWithOneSkipMessagePerSection) {
    if (!command_exists("save")) register_all_commands();
    build_test_knot({{kSquare, true}, {{{0, 0, 2}, {3, 0, 2}, {3, 3, 2}}, false}});
    std::strcpy(knot.component_table[0].name, "first");
    // These three settings add the VIEW, Mcyl and MASS sections, none of which the Knot-object
    // reader keeps. They are globals, so they go back to 0 as soon as the bytes are captured.
    params.sview = 1;
    multi_valued_cylinders = 1;
    save_rmasses = 1;
    std::string bytes = capture_stream([](FILE* f) { write_native_knot_file(f); });
    params.sview = 0;
    multi_valued_cylinders = 0;
    save_rmasses = 0;
    knot.component_table[0].name[0] = 0;

    HookScope hook;
    Knot k;
    ASSERT_EQ(read_bytes(bytes, k), 1);
    ASSERT_EQ(k.numFilaments(), 2);
    EXPECT_TRUE(k.filaments[0].closed);
    EXPECT_FALSE(k.filaments[1].closed);
    std::vector<Vec3> open = points_of(k, 1);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[2].x, 3);
    EXPECT_EQ(open[2].z, 2);
    EXPECT_EQ(points_of(k, 0).size(), 4u);
    // The list is compared whole, so order and repeats count. Mcyl appears twice because it is
    // written per component, while NAMC appears once since only the first component was named.
    std::vector<std::string> want = {"skipping VIEW section", "skipping Mcyl section", "skipping NAMC section",
                                     "skipping Mcyl section", "skipping MASS section"};
    EXPECT_EQ(messages, want);
}

TEST(KnotObjectReader, TwoKnotsBackToBackReadWithTwoCalls) {
    Knot a = square_knot(), b;
    b.name = "line";
    b.addFilament();
    b.addPoint(0, 0, 0);
    b.addPoint(0, 0, 5);
    std::string bytes = capture_stream([&](FILE* f) {
        write_native_knot(f, a, 0);
        write_native_knot(f, b, 1);
    });
    // Both reads share one open stream, so the second succeeds only if the first stopped within
    // its own end mark and took nothing of the next header.
    FILE* f = stream_over(bytes);
    Knot first, second, third;
    EXPECT_EQ(read_native_knot(f, first), 1);
    EXPECT_EQ(read_native_knot(f, second), 1);
    EXPECT_EQ(read_native_knot(f, third), 0);  // only the end mark's newlines are left
    std::fclose(f);
    EXPECT_EQ(first.numVertices(), 4);
    EXPECT_EQ(first.filaments[0].colour[1], 0.5);
    EXPECT_EQ(second.name, "line");
    EXPECT_EQ(points_of(second, 0).back().z, 5);
}

// Damaged and unusual framing: the reader neither reads past the data nor loses its place.
TEST(KnotObjectReader, FramingRulesAndDamagedLengths) {
    // A row's vertices are checked for refused files too: they are what the knot holds when
    // reading stops, such as the one point read before a missing endf.
    struct Case {
        const char* what;
        std::string bytes;
        int ok;
        int vertices;
        const char* message;  // the last message, "" for none
    };
    const std::string comp = Bytes().tag("comp").tag("Attr").u32(0).s;
    // One 12-byte point follows most of the odd sections as a position check. If the reader
    // skipped a byte too many or too few, this LOCF tag would be missed and the vertex count would
    // not be 1.
    const std::string point = Bytes().tag("LOCF").u32(12).f32(1).f32(2).f32(3).s;
    // The case of a tag's letters decides its payload: none for abcd, one word for Xyzw, a length
    // word and that many bytes for capitals. WORM departs from this: its length says 20 but 32
    // bytes follow. In the LOCF of 14 bytes, 12 make a point and the 2 left over are passed by
    // before endf.
    const Case cases[] = {
        {"a lower-case unknown tag has no payload", kHeader + comp + "abcd" + point + kEnd, 1, 1, "skipping abcd section"},
        {"capital then lower case carries one word", kHeader + comp + Bytes().tag("Xyzw").u32(99).s + point + kEnd, 1, 1,
         "skipping Xyzw section"},
        {"a WORM section is skipped by its own framing",
         kHeader + comp + Bytes().tag("WORM").u32(4 + 16).u32(0).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1).s + point + kEnd,
         1, 1, "skipping WORM section"},
        {"a huge LOCF length near the end stops at the short read", kHeader + comp + Bytes().tag("LOCF").u32(0xfffffff0u).f32(1).s,
         0, 0, ""},
        {"a META length below the key length is refused", kHeader + Bytes().tag("META").u32(4).u32(3).raw("abc").s + kEnd, 0, 0, ""},
        {"a NAME longer than any section is refused", kHeader + Bytes().tag("NAME").u32(0x7fffffff).raw("ab").s + kEnd, 0, 0, ""},
        {"a LOCF length of no whole point keeps its place", kHeader + comp + Bytes().tag("LOCF").u32(14).f32(1).f32(2).f32(3).raw("xy").s + kEnd,
         1, 1, ""},
        {"a wrong COLR size", kHeader + comp + Bytes().tag("COLR").u32(8).f32(1).f32(1).s + kEnd, 0, 0, "COLR section wrong size"},
        {"a non-alphanumeric tag", kHeader + "ab!d" + kEnd, 0, 0, "found non-alphanumeric character in section name!"},
        {"a file that stops before endf", kHeader + comp + point, 0, 1, "end of data before end of file"},
        {"not a native file", "hello there, this is plain text", 0, 0, "not a Quixoran 1.0 file"},
    };
    for (const Case& c : cases) {
        HookScope hook;
        Knot k;
        EXPECT_EQ(read_bytes(c.bytes, k), c.ok) << c.what;
        EXPECT_EQ(k.numVertices(), c.vertices) << c.what;
        // An empty list stands for no message; back() on an empty vector would be undefined.
        EXPECT_EQ(messages.empty() ? std::string() : messages.back(), c.message) << c.what;
    }
}

TEST(CubeRecord, UnitSquareAndRefusals) {
    // Codes E N W S (1 0 2 3), least significant bit first, then four padding bits 1: 0x81 0xF6.
    const std::string square = Bytes().tag("CUBE").u32(18).u32(4).u32(0).u32(0).u32(0).raw("\x81\xF6").s;
    // Eight places are enough for every capacity passed below, and the capacity argument is what
    // stops a record from writing past them.
    Vec3 pts[8];
    int n = 0;
    FILE* f = stream_over(square);
    ASSERT_TRUE(read_cube_record(&n, f, pts, 8));
    std::fclose(f);
    // Four steps give four vertices: the last step, S, leads back to the first vertex, which is
    // not stored again.
    ASSERT_EQ(n, 4);
    const Vec3 want[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pts[i].x, want[i].x);
        EXPECT_EQ(pts[i].y, want[i].y);
    }
    struct Case {
        const char* what;
        std::string bytes;
        int capacity;
    };
    // The first row changes 0xF6 to 0x76, which clears only the top bit, the last of the four
    // padding bits. In the row of 0xff bytes the first three bits already form 7, while the square
    // uses codes 0 to 3.
    const Case refused[] = {
        {"a 0 padding bit", Bytes().tag("CUBE").u32(18).u32(4).u32(0).u32(0).u32(0).raw("\x81\x76").s, 8},
        {"more vertices than room", square, 3},
        {"a code 7", Bytes().tag("CUBE").u32(18).u32(4).u32(0).u32(0).u32(0).raw("\xff\xff").s, 8},
        {"a wrong tag", Bytes().tag("CUBA").u32(18).s, 8},
        {"the end of the file", "", 8},
    };
    for (const Case& c : refused) {
        FILE* g = stream_over(c.bytes);
        EXPECT_FALSE(read_cube_record(&n, g, pts, c.capacity)) << c.what;
        std::fclose(g);
    }
}

// The hierarchy of sticks: a closed square of side 2 starting along x; each stick's frame is
// (w, v, u) with u along the stick, and the next stick starts at (0, 0, |d|) in that frame.
TEST(AnimExport, ClosedSquareIsFourNestedSticks) {
    if (!command_exists("anout")) register_all_commands();
    ScratchFolder dir("anim");
    ASSERT_FALSE(dir.path().empty());
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    // The command writes to the current folder, which belongs to the whole process. The test
    // therefore moves into the scratch folder, reads the result into memory and moves back before
    // its checks on the text.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    build_test_knot({{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true}});
    knot.component_table[0].red = 1;
    knot.component_table[0].green = 0;
    knot.component_table[0].blue = 0;
    run_captured("anout sq");
    std::ifstream in("sq.anim");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_EQ(chdir(old), 0);
    std::string s = text.str();
    // The nine numbers are w = (0,-1,0), v = (0,0,-1) and u = (1,0,0), with w x v = u. The second
    // begin comes before any end, which shows the nesting, and its offset 0 0 2 is the length of
    // the first side.
    const std::string first_block =
        "1\nbegin\nstick 1.000000 0.000000 0.000000\n0.000000 0.000000 0.000000\n"
        "0.000000 -1.000000 0.000000 0.000000 0.000000 -1.000000 1.000000 0.000000 0.000000\n1 1 1\n"
        "begin\nstick 1.000000 0.000000 0.000000\n0.000000 0.000000 2.000000\n";
    EXPECT_EQ(s.substr(0, first_block.size()), first_block);
    size_t begins = 0, ends = 0;
    for (size_t p = s.find("begin"); p != std::string::npos; p = s.find("begin", p + 1)) begins++;
    for (size_t p = s.find("end\n"); p != std::string::npos; p = s.find("end\n", p + 1)) ends++;
    EXPECT_EQ(begins, 4u);
    EXPECT_EQ(ends, 4u);
    EXPECT_EQ(s.find("empty"), std::string::npos);
    // Sixteen characters are four end lines: as each stick lies inside the one before, all blocks
    // close together at the end of the file.
    EXPECT_EQ(s.substr(s.size() - 16), "end\nend\nend\nend\n");
}

// Two components: the root block holds both chains, each restarting from the world axes and its
// first bead; an open chain of three beads has two sticks; a first stick along z uses the x axis.
TEST(AnimExport, TwoComponentsShareARootAndAStickAlongZ) {
    if (!command_exists("anout")) register_all_commands();
    ScratchFolder dir("anim");
    ASSERT_FALSE(dir.path().empty());
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The second chain repeats its first bead, which makes a stick of zero length with no
    // direction of its own.
    build_test_knot({{{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, false}, {{{5, 0, 0}, {5, 0, 0}, {6, 0, 0}}, false}});
    std::string printed = run_captured("anout pair.ANIM");
    std::ifstream in("pair.ANIM");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_EQ(chdir(old), 0);
    // A name that already ends in .ANIM is used as given, whereas the bare name sq above gained
    // .anim.
    EXPECT_EQ(printed, "Data written to file `pair.ANIM'.\n");
    std::string s = text.str();
    EXPECT_EQ(s.substr(0, 62), "1\nbegin\nempty 0 0 0\n0 0 0\n1 0 0 0 1 0 0 0 1\n1 1 1\nbegin\nstick ");
    // For a stick along z the frame is w = (0,1,0), v = (-1,0,0), u = (0,0,1).
    EXPECT_NE(s.find("0.000000 1.000000 0.000000 -1.000000 0.000000 0.000000 0.000000 0.000000 1.000000\n"), std::string::npos);
    // The second chain starts at its own first bead; its zero stick keeps the enclosing frame.
    EXPECT_NE(s.find("5.000000 0.000000 0.000000\n1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
                     "0.000000 1.000000\n"),
              std::string::npos);
    size_t begins = 0;
    for (size_t p = s.find("begin"); p != std::string::npos; p = s.find("begin", p + 1)) begins++;
    EXPECT_EQ(begins, 5u);  // the root and two sticks per chain
    size_t ends = 0;
    // The search restarts one character on, not after the match, because neighbouring end lines
    // share a newline.
    for (size_t p = s.find("\nend\n"); p != std::string::npos; p = s.find("\nend\n", p + 1)) ends++;
    EXPECT_EQ(ends, 5u);  // two per chain and the root's
    EXPECT_EQ(s.substr(s.size() - 18), "1 1 1\nend\nend\nend\n");
}
