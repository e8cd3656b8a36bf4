// The data recorder read back from its file, and eqclass classes checked against an independent
// enumeration of the six-edge lattice polygons and their corner flips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/register_all.h"
#include "core/data_record.h"
#include "lattice/clk_news.h"
#include "lattice/data_recorder.h"
#include "lattice/eqclass.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Drives two parts of the program through their command entry points and compares the files and
// console text they produce with exact expected values. The recorder tests set fields, issue
// subcommands and close the file before reading it back. The class tests build every closed
// six-step lattice walk themselves, reduce the walks to canonical strings and use those to judge
// the classes the program finds. Both parts keep their state outside the tests, so the fixture and
// the closing init commands reset it.
std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The scratch folder must stay the first member, because dir and path are initialised from it in
// declaration order. TearDown runs before any member is destroyed, so the recording is closed
// while its folder still exists.
struct RecorderFixture : ::testing::Test {
    ScratchFolder scratch{"rec"};
    std::string dir = scratch.path();
    std::string path = dir + "/rec.txt";
    CaptureOutput out;
    void SetUp() override {
        data_averaging = 0;
        data_open_file(path.c_str(), 1);
    }
    void TearDown() override {
        // A test that closed the file itself has already brought this flag to 0, so only a
        // recording left open is closed here.
        if (data_recording_on) data_close_file();
        data_averaging = 0;
    }
};

}  // namespace

TEST_F(RecorderFixture, HeaderRecordsEscapesAndTrialNumbers) {
    ASSERT_EQ(data_recording_on, 1);
    // The C++ literal hands the recorder a backslash followed by t, not a tab, so the recorder's
    // own escape decoding is exercised. The final pair of backslashes becomes the single one that
    // ends each expected line.
    data_subcommand("format", "/#\\t/0\\t/L,/l\\\\", 2);
    data_subcommand("header", "", 1);
    data_subcommand("/0", "first", 2);
    data_set_int_field('L', -3);
    data_set_double_field('l', 12.5);
    data_subcommand("", "", 0);
    data_subcommand("trial", "7", 2);
    data_subcommand("-n", "", 1);
    data_close_file();
    EXPECT_EQ(data_recording_on, 0);
    // The header line is not counted as a record: the file has three lines, but the message
    // reports two.
    EXPECT_EQ(slurp(path), "Trial\tUser 0\tLinking Number,Length\\\n1\tfirst\t-3,12.5\\\n7\tfirst\t-3,12.5\\");
    EXPECT_NE(out.take().find("2 data records written to file `" + path + "'\n"), std::string::npos);
}

// Sums over the + words, divided by their number; B as three counts by kind; E alternates slots.
TEST_F(RecorderFixture, AveragesAndSlots) {
    data_subcommand("format", "/B|/E|/w", 2);
    data_subcommand("average", "1", 2);
    // Each row is one sample of the three kinds, so the averages are (1+4)/2 = 2.5, (2+6)/2 = 4
    // and (3+8)/2 = 5.5.
    const int moves[2][3] = {{1, 2, 3}, {4, 6, 8}};
    for (int s = 0; s < 2; ++s) {
        data_set_int_field_by_kind('B', moves[s][0], -2);
        data_set_int_field_by_kind('B', moves[s][1], 0);
        data_set_int_field_by_kind('B', moves[s][2], 2);
        data_set_int_field_by_kind('B', 100, 1);  // no such kind
        // Two sets within one sample fill the two slots in turn: the first collects 10 and 20, the
        // second 20 and 40, giving 15 and 30.
        data_set_int_field('E', 10 * (s + 1));
        data_set_int_field('E', 20 * (s + 1));
        data_set_int_field('w', s == 0 ? 3 : 4);
        data_subcommand("+", "", 1);
    }
    data_subcommand("", "", 0);
    data_close_file();
    EXPECT_EQ(slurp(path), "2.500000, 4.000000, 5.500000|15.000000, 30.000000|3.500000\n");
    EXPECT_NE(out.take().find("1 data records written to file `" + path + "' (averages)\n"), std::string::npos);
}

// The diagonal as stored, entries right of it halved toward zero, a blank more between numbers.
TEST_F(RecorderFixture, LinkingMatrixUpperTriangleHalved) {
    data_subcommand("format", "[/F]", 2);
    // Symmetric 3 by 3 matrix, row by row. The off-diagonal -3 becomes -1, where rounding down
    // would give -2; 4 and 6 become 2 and 3.
    const int m[9] = {1, -3, 4, -3, 0, 6, 4, 6, -2};
    data_set_matrix_field('F', m, 3);
    data_subcommand("", "", 0);
    data_close_file();
    EXPECT_EQ(slurp(path), "[ 1  -1  2  0  3  -2]\n");
}

TEST_F(RecorderFixture, BadFormatsAreRefusedWhenSet) {
    data_subcommand("format", "/l", 2);
    struct Row { const char* fmt; const char* message; };
    const Row rows[] = {{"/l/Z", "unknown data field `Z'"}, {"a\\q", "unknown escaped character `q'"}};
    // The first row starts with a valid field, so a good beginning does not save a format with an
    // unknown one later.
    for (const Row& r : rows) {
        out.take();
        data_subcommand("format", r.fmt, 2);
        std::string said = out.take();
        EXPECT_NE(said.find(r.message), std::string::npos) << r.fmt;
        EXPECT_NE(said.find("no data format set\n"), std::string::npos) << r.fmt;
    }
    data_close_file();
    EXPECT_EQ(slurp(path), "");  // validation writes nothing
}

// Texts up to the limit, "!" empties, the polynomial's newlines become blanks.
TEST(DataRecorderText, BuffersStopAtTheLimit) {
    CaptureOutput out;
    // The field buffers are global, so each is emptied before use rather than trusted to start
    // blank.
    data_set_string_field('h', "!");
    data_set_string_field('h', "a+b\n");
    data_set_string_field('h', "c\n");
    EXPECT_EQ(data_fields.homfly.text, "a+b c ");
    data_set_string_field('d', "!");
    std::string chunk(500, 'x');
    data_set_string_field('d', chunk.c_str());
    data_set_string_field('d', chunk.c_str());
    data_set_string_field('d', "yy");  // 1002: still below 1008
    data_set_string_field('d', "zzzzzz");  // 1008: stops
    // One more letter would fit after 1002 characters, yet it must not appear: once a text has
    // overflowed, later pieces are dropped until "!" empties it.
    data_set_string_field('d', "w");
    EXPECT_EQ(data_fields.dowker.text, chunk + chunk + "yy");
    data_set_string_field('d', "!");
    data_set_string_field('d', "4 6 2");
    EXPECT_EQ(data_fields.dowker.text, "4 6 2");
}

namespace {

// The ordering lets sites go into a std::set, and walks() also derives equality from it: neither
// site is less than the other.
struct P3 { int x, y, z; bool operator<(const P3& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); } };
// Letter d names step d of kSteps, so the two tables must keep the same order.
const char kLetters[] = "NSEWUD";
const P3 kSteps[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

// Every closed self-avoiding walk of six steps from the origin.
void walks(std::vector<P3>& path, std::string& word, std::vector<std::string>& found) {
    // Copied rather than referenced, since the push_back below may reallocate the vector.
    P3 at = path.back();
    for (int d = 0; d < 6; ++d) {
        P3 n{at.x + kSteps[d].x, at.y + kSteps[d].y, at.z + kSteps[d].z};
        bool home = n.x == 0 && n.y == 0 && n.z == 0;
        // With five steps taken, only a sixth that returns to the origin closes the polygon, so
        // nothing deeper is explored.
        if (word.size() == 5) {
            if (home) found.push_back(word + kLetters[d]);
            continue;
        }
        if (home || std::find_if(path.begin(), path.end(), [&](const P3& p) { return !(p < n) && !(n < p); }) != path.end())
            continue;
        // Path and word grow together and are undone together after the recursion, so each
        // direction starts from the same state.
        path.push_back(n);
        word += kLetters[d];
        walks(path, word, found);
        word.pop_back();
        path.pop_back();
    }
}

// The letter must be one of the six in kLetters, as the result of find is used directly as an
// index.
P3 step_of(char c) { return kSteps[std::string(kLetters).find(c)]; }

// A corner flip swaps two consecutive perpendicular steps; it is possible when the new corner
// site is free.
bool has_corner_flip(const std::string& w) {
    std::vector<P3> pts{{0, 0, 0}};
    for (char c : w) {
        P3 s = step_of(c), p = pts.back();
        pts.push_back({p.x + s.x, p.y + s.y, p.z + s.z});
    }
    // The walk is closed, so the last point repeats the origin and is dropped, leaving one site
    // per step.
    pts.pop_back();
    std::set<P3> occupied(pts.begin(), pts.end());
    int n = (int)w.size();
    for (int i = 0; i < n; ++i) {
        // The modulo pairs the last step with the first, so the corner at the origin is tested
        // too.
        P3 a = step_of(w[i]), b = step_of(w[(i + 1) % n]);
        if (a.x * b.x + a.y * b.y + a.z * b.z != 0) continue;
        P3 p = pts[i];
        // Taking b before a moves the corner from p+a to p+b. For N then E from the origin,
        // (0,1,0) would move to (1,0,0).
        if (!occupied.count({p.x + b.x, p.y + b.y, p.z + b.z})) return true;
    }
    return false;
}

}  // namespace

static void ensure_commands() {
    // Registers only when the command is absent, so each test can run alone or after another.
    if (!command_exists("eqclass")) register_all_commands();
}

TEST(EqClasses, SixEdgePolygonsFormTheirFlipClasses) {
    ensure_commands();
    CaptureOutput out;
    std::vector<P3> path{{0, 0, 0}};
    std::string word;
    std::vector<std::string> rooted;
    walks(path, word, rooted);
    // Each polygon is met from its 6 vertices in 2 directions.
    ASSERT_EQ(rooted.size(), 22u * 12u);
    std::map<std::string, std::string> shapes;  // canonical string -> one walk
    for (const std::string& w : rooted) {
        std::string c = w;
        // Canonicalises the copy in place; w stays unchanged, as the stored walk is later loaded
        // and checked for flips.
        canonical_news_string(c, 0);
        shapes.emplace(c, w);
    }
    ASSERT_EQ(shapes.size(), 3u);

    execute_command_line("eqclass init");
    execute_command_line("eqclass settings 20 12 0");
    std::map<std::string, bool> flips;
    for (const auto& s : shapes) {
        flips[s.first] = has_corner_flip(s.second);
        ASSERT_TRUE(load_news_string(s.second.c_str()));
        execute_command_line("eqclass locexp");
    }
    const std::vector<EqClass>& cls = eqclass_classes();
    ASSERT_EQ(cls.size(), 2u);  // the third shape was found in the class of its partner
    for (const EqClass& c : cls) {
        // Members are canonical strings, the same keys as in flips. The shape without a free
        // corner must stand alone, while the other two share a class.
        bool flat = !flips[c.members[0]];
        EXPECT_EQ(c.members.size(), flat ? 1u : 2u);
        EXPECT_EQ(c.knot_length, 6);
        for (const std::string& m : c.members) EXPECT_TRUE(shapes.count(m)) << m;
    }

    // Saved and loaded back, a class keeps its members in order.
    ScratchFolder scratch("rec");
    const std::string& dir = scratch.path();
    execute_command_line(("eqclass save " + dir).c_str());
    EXPECT_EQ(slurp(dir + "/1.news"), cls[1].members[0] + "\n" + cls[1].members[1] + "\n");
    // cls refers to the program's live list, which the load changes, so a copy is needed for the
    // comparison.
    std::vector<EqClass> before = cls;
    execute_command_line(("eqclass load " + dir).c_str());
    ASSERT_EQ(eqclass_classes().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(eqclass_classes()[i].members, before[i].members);
    execute_command_line("eqclass init");
}

// Lines of any length are one member each; a line of another length is skipped.
TEST(EqClasses, LongLinesAndBadLengths) {
    ensure_commands();
    CaptureOutput out;
    ScratchFolder scratch("rec");
    const std::string& dir = scratch.path();
    std::string a(700, 'N'), b(700, 'E'), shorter(650, 'S');
    {
        // The inner block closes the stream, so the text is flushed before the load reads it.
        std::ofstream f(dir + "/0.news");
        // The first line sets the class's length at 700, so the 650-letter line is the one
        // rejected. In the last line, the text after the blank is not part of the member.
        f << a << "\n" << shorter << "\n" << b << " trailing\n";
    }
    execute_command_line(("eqclass load " + dir).c_str());
    ASSERT_EQ(eqclass_classes().size(), 1u);
    EXPECT_EQ(eqclass_classes()[0].members, (std::vector<std::string>{a, b}));
    std::string said = out.take();
    EXPECT_NE(said.find("bad knot length of 650 seen"), std::string::npos);
    EXPECT_NE(said.find("eq class #0 of knot length 700 and 2 members\n"), std::string::npos);
    execute_command_line("eqclass init");
}
