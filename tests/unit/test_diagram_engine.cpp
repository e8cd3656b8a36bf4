// The diagram constructor: which DT and PD codes it refuses, the diagrams it reads (writhe,
// components, pieces), the check of its own drawing, and the program's side of the protocol.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/child_process.h"
#include "programs/diagram/embedding.h"
#include "programs/diagram/planar_diagram.h"
#include "programs/diagram/projection_check.h"
#include "tests/scratch_folder.h"

namespace {

using diagram::PlanarDiagram;

// Adds up the crossing signs, so the mirror of a diagram gives the negated sum: the two trefoil
// rows below expect 3 and -3.
int writhe(const PlanarDiagram& d) {
    int w = 0;
    for (const diagram::Crossing& c : d.crossings) w += c.sign();
    return w;
}

// The PD labels of a diagram read back in (edge numbers from 1).
std::vector<long> pd_labels(const PlanarDiagram& d) {
    std::vector<long> labels;
    // Edges are numbered from 0 in the diagram and from 1 in a PD code, hence the + 1. The four
    // labels of a crossing stay together and in slot order, which is the flat layout
    // diagram_from_pd takes.
    for (const diagram::Crossing& c : d.crossings)
        for (int j = 0; j < 4; j++) labels.push_back(c.edge[j] + 1);
    return labels;
}

// The DT code of the torus knot T(2, n), n odd: n+1, n+3, ..., 2n, 2, 4, ..., n-1.
std::vector<long> torus_dt(int n) {
    std::vector<long> code;
    // Taking 2 off before the modulus and adding it back makes the labels wrap to 2 and not to 0.
    // For n = 3 the values are 2 % 6 + 2 = 4, 4 % 6 + 2 = 6 and 6 % 6 + 2 = 2, the trefoil code 4
    // 6 2.
    for (int k = 0; k < n; k++) code.push_back(((n + 1 + 2 * k - 2) % (2 * n)) + 2);
    return code;
}

// Builds, draws and checks; the failure text, or "" when the drawing has the diagram's code.
std::string draw_and_check(const PlanarDiagram& d, int level, diagram::Polygon* polygon) {
    std::string error;
    std::vector<std::vector<diagram::Passage>> drawn;
    // The order matters: embedding fills the polygon, the crossings are then read off that polygon
    // alone, and only then is the result compared with the code taken from the diagram. The first
    // step to fail supplies the text.
    if (!diagram::embed_diagram(d, level, polygon, &error)) return error;
    if (!diagram::projection_gauss_code(*polygon, &drawn, &error)) return error;
    if (!diagram::same_gauss_code(drawn, diagram::diagram_gauss_code(d), &error)) return error;
    return "";
}

// Each refusal is matched on part of its message, so a code turned down for some other reason than
// the one its row is about fails the test as well.
TEST(DiagramEngine, RefusedCodesNameTheirFault) {
    struct Case {
        bool pd;
        std::vector<long> code;
        const char* message_part;
    };
    // The labels run 2, 4, ..., 1002: even, distinct and within twice the crossing count, so the
    // number of crossings is the only thing left to refuse.
    std::vector<long> too_many(501);
    for (size_t k = 0; k < too_many.size(); k++) too_many[k] = 2 * static_cast<long>(k) + 2;
    // A DT code of n labels uses each even number from 2 to 2n once, so 8 is out of range in a
    // code of three labels. In a PD code each label must appear exactly twice, once at each end of
    // its edge.
    const Case cases[] = {
        {false, {}, "empty DT code"},
        {false, {4, 3, 2}, "odd label 3"},
        {false, {4, 4, 2}, "repeated label 4"},
        {false, {4, 8, 2}, "label 8 out of range"},
        {false, {0, 4}, "label 0 out of range"},
        {false, {4, 6, 8, 10, 2}, "not realisable"},
        {false, {2, 6, 8, 10, 12, 4}, "not realisable"},  // a kink in front of the code above
        {false, too_many, "more than 500 crossings"},
        {true, {1, 2, 3}, "four labels for each crossing"},
        {true, {1, 2, 3, 4}, "label 1 appears 1 time"},
        {true, {1, 1, 1, 2, 2, 2, 3, 3}, "label 1 appears 3 times"},
        {true, {1, 2, 3, 4, 1, 4, 3, 2}, "inconsistent"},  // edge 1 enters both crossings
        {true, {1, 5, 2, 6, 2, 4, 3, 5, 3, 6, 4, 1, 7, 8, 7, 8}, "not realisable"},
    };
    for (const Case& c : cases) {
        PlanarDiagram d;
        std::string error;
        bool ok = c.pd ? diagram::diagram_from_pd(c.code, &d, &error) : diagram::diagram_from_dt(c.code, &d, &error);
        EXPECT_FALSE(ok) << c.message_part;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << "got: " << error;
    }
}

// Reads each code, compares four counts with the known values, then draws the diagram and checks
// the drawing against it.
TEST(DiagramEngine, DiagramsHaveTheirKnownWritheComponentsAndPieces) {
    struct Case {
        const char* name;
        bool pd;
        std::vector<long> code;
        int crossings, components, pieces, writhe;
    };
    // Components are closed curves and pieces are the connected parts of the diagram. The two
    // split Hopf links show the difference: four curves in two pieces, with writhe 2 + 2 = 4.
    const Case cases[] = {
        {"trefoil", false, {4, 6, 2}, 3, 1, 1, 3},
        {"mirror trefoil", false, {-4, -6, -2}, 3, 1, 1, -3},
        {"figure eight", false, {4, 6, 8, 2}, 4, 1, 1, 0},
        {"5_2", false, {4, 8, 10, 2, 6}, 5, 1, 1, 5},
        {"one kink", false, {2}, 1, 1, 1, 1},
        // A composite code leaves the factors' mirrors open; Regina reads this one as the square knot.
        {"square knot", false, {4, 6, 2, 10, 12, 8}, 6, 1, 1, 0},
        {"trefoil after a kink", false, {2, 6, 8, 4}, 4, 1, 1, -2},  // a later class: mirrored, as Regina
        {"trefoil before a kink", false, {6, 8, 4, 2}, 4, 1, 1, 2},
        {"Hopf link", true, {1, 4, 2, 3, 4, 1, 3, 2}, 2, 2, 1, 2},  // Regina's positive Hopf link
        {"Borromean rings", true, {1, 10, 2, 11, 3, 9, 4, 12, 5, 2, 6, 3, 7, 1, 8, 4, 9, 6, 10, 7, 11, 5, 12, 8}, 6, 3, 1, 0},
        {"two split Hopf links", true, {1, 4, 2, 3, 4, 1, 3, 2, 5, 8, 6, 7, 8, 5, 7, 6}, 4, 4, 2, 4},
    };
    for (const Case& c : cases) {
        PlanarDiagram d;
        std::string error;
        bool ok = c.pd ? diagram::diagram_from_pd(c.code, &d, &error) : diagram::diagram_from_dt(c.code, &d, &error);
        // This has to stop the test, since the checks that follow read the diagram the constructor
        // filled in.
        ASSERT_TRUE(ok) << c.name << ": " << error;
        EXPECT_EQ(static_cast<int>(d.crossings.size()), c.crossings) << c.name;
        EXPECT_EQ(static_cast<int>(d.components.size()), c.components) << c.name;
        EXPECT_EQ(d.piece_count, c.pieces) << c.name;
        EXPECT_EQ(writhe(d), c.writhe) << c.name;
        diagram::Polygon polygon;
        EXPECT_EQ(draw_and_check(d, 2, &polygon), "") << c.name;
        EXPECT_EQ(polygon.components.size(), static_cast<size_t>(c.components)) << c.name;
    }
}

// Takes a torus knot from its DT code to a diagram, writes that diagram as PD labels and reads
// them back. The two diagrams are compared by face count and Gauss code, so their internal
// numbering need not agree.
TEST(DiagramEngine, PdOfADtDiagramReadsBackAsTheSameDiagram) {
    for (int n : {3, 5, 25}) {
        PlanarDiagram from_dt, from_pd;
        std::string error;
        ASSERT_TRUE(diagram::diagram_from_dt(torus_dt(n), &from_dt, &error)) << error;
        ASSERT_TRUE(diagram::diagram_from_pd(pd_labels(from_dt), &from_pd, &error)) << error;
        // All n crossings of this diagram have the same sign, so the writhe equals n. A sign lost
        // or flipped on the way through the PD labels would change the sum.
        EXPECT_EQ(writhe(from_pd), n);
        EXPECT_EQ(from_pd.faces.size(), from_dt.faces.size());
        std::string mismatch;
        EXPECT_TRUE(diagram::same_gauss_code(diagram::diagram_gauss_code(from_pd), diagram::diagram_gauss_code(from_dt),
                                             &mismatch))
            << n << ": " << mismatch;
        diagram::Polygon polygon;
        EXPECT_EQ(draw_and_check(from_pd, 3, &polygon), "") << n;
    }
}

// The check must catch a drawing of another diagram: the mirror (heights negated), a strand moved
// so two crossings vanish, and segments that touch.
TEST(DiagramEngine, CheckRefusesADrawingOfAnotherDiagram) {
    PlanarDiagram d;
    std::string error;
    ASSERT_TRUE(diagram::diagram_from_dt({4, 8, 10, 2, 6}, &d, &error)) << error;
    diagram::Polygon polygon;
    // The untouched drawing has to pass first; otherwise the refusals below could come from a bad
    // drawing and not from the changes made to it.
    ASSERT_EQ(draw_and_check(d, 2, &polygon), "");
    const auto wanted = diagram::diagram_gauss_code(d);
    std::vector<std::vector<diagram::Passage>> drawn;

    diagram::Polygon mirror = polygon;
    // Negating the heights swaps over and under at every crossing and leaves x and y alone. The
    // projection therefore still reads without error, and only the comparison of codes can tell
    // the two apart.
    for (auto& p : mirror.components[0]) p.z = -p.z;
    ASSERT_TRUE(diagram::projection_gauss_code(mirror, &drawn, &error)) << error;
    EXPECT_FALSE(diagram::same_gauss_code(drawn, wanted, &error));

    diagram::Polygon squashed = polygon;  // every point onto one line: no crossings left
    for (auto& p : squashed.components[0]) p.y = 0.37 * p.x + 1e-3 * p.z;
    // Either outcome counts as catching the change: the flattened projection may be refused
    // outright, or it is read and must then differ from the wanted code.
    if (diagram::projection_gauss_code(squashed, &drawn, &error)) {
        EXPECT_FALSE(diagram::same_gauss_code(drawn, wanted, &error));
    }

    diagram::Polygon touching;
    // Seen from above, the corner (1, 0) of the second triangle lies on the first triangle's edge
    // from (0, 0) to (2, 0). The heights 0 and 1 differ, but a corner on an edge is no clean
    // crossing, so the projection must be refused.
    touching.components = {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{1, 0, 1}, {1, -1, 1}, {2, -1, 1}}};
    EXPECT_FALSE(diagram::projection_gauss_code(touching, &drawn, &error));
    EXPECT_NE(error.find("not generic"), std::string::npos) << error;
}

TEST(DiagramEngine, DrawingSeparatesTheStrandsAtEveryCrossing) {
    PlanarDiagram d;
    std::string error;
    // Seven labels make seven crossings. The knot passes each crossing twice, which gives the 14
    // arcs counted below.
    ASSERT_TRUE(diagram::diagram_from_dt({4, 10, 14, 12, 2, 8, 6}, &d, &error)) << error;
    diagram::Polygon polygon;
    ASSERT_EQ(draw_and_check(d, 4, &polygon), "");
    // Each arc holds its level points and two cut points: (4 + 2) points for each of 14 arcs.
    EXPECT_EQ(polygon.components[0].size(), static_cast<size_t>(14 * 6));
    double lowest = 1e300, highest = -1e300;
    for (const auto& p : polygon.components[0]) {
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    EXPECT_GT(highest - lowest, 0);
    // The heights must be spread evenly about zero, so the highest and the lowest point are
    // equally far from the plane.
    EXPECT_NEAR(highest, -lowest, 1e-12);
}

// Every level the constructor takes is drawn, the highest too, with its points inside each edge.
TEST(DiagramEngine, EveryLevelIsDrawn) {
    for (const std::vector<long>& code : {std::vector<long>{4, 6, 2}, std::vector<long>{4, 6, 8, 2},
                                          std::vector<long>{4, 10, 14, 12, 2, 8, 6}}) {
        PlanarDiagram d;
        std::string error;
        ASSERT_TRUE(diagram::diagram_from_dt(code, &d, &error)) << error;
        for (int level : {2, 24, 25, 49, 64}) {
            diagram::Polygon polygon;
            ASSERT_EQ(draw_and_check(d, level, &polygon), "") << code.size() << " crossings at level " << level;
            // A knot with n crossings has 2n arcs, and each arc holds its level points and two cut
            // points. The trefoil at level 64 therefore has 6 * 66 = 396 points.
            EXPECT_EQ(polygon.components[0].size(), 2 * code.size() * static_cast<size_t>(level + 2)) << level;
        }
    }
}

// ---- The program itself, as the construct command runs it.

#if defined(__aarch64__) || defined(__arm64__)
const char* const kProgram = QX_HELPER_DIR "/QX-cons-diagram-arm64";
#elif defined(__x86_64__)
const char* const kProgram = QX_HELPER_DIR "/QX-cons-diagram-x86_64";
#else
// Gives kProgram a value on other processors so that the file still compiles; the program tests
// skip themselves when no file has that name.
const char* const kProgram = QX_HELPER_DIR "/QX-cons-diagram-unknown";
#endif

// max_file_blocks (of 512 bytes), when given, limits the files the program writes (in the child
// only), a write past it failing with EFBIG rather than a signal.
std::vector<std::string> run_program(const std::vector<std::string>& args, int max_file_blocks = 0) {
    std::vector<std::string> argv = {kProgram};
    if (max_file_blocks > 0)
        argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(max_file_blocks) + "; trap '' XFSZ; exec \"$0\" \"$@\"",
                kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child;
    std::vector<std::string> lines;
    if (!start_child_reading_output(argv, &child)) return lines;
    std::string line;
    while (read_child_line(&child, 4096, 30, &line) == kChildLine) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    finish_child(&child, false, 5);
    return lines;
}

class DiagramProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern_pattern = scratch_base() + "/qx-diagram-XXXXXX";
        char* pattern = &pattern_pattern[0];
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        base = folder + "/QXbase";
    }
    void TearDown() override {
        std::remove((base + "-diagram.txt").c_str());
        rmdir(folder.c_str());
    }
    bool exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    std::string folder, base;
};

TEST_F(DiagramProgram, RefusalsComeFirstAndWriteNothing) {
    if (!exists(kProgram)) GTEST_SKIP() << "diagram constructor not built";
    struct Case {
        std::vector<std::string> args;
        const char* message_part;
    };
    // The first row has a wrong key; the others keep the accepted key and spoil one later
    // argument. In the last row seven labels allow values up to 14, so 16 is refused.
    const Case cases[] = {
        {{"0", "42", "0", "2", "4", "6", "2"}, "wrong key `42'"},
        {{"0", "1733118119", "4", "2", "4", "6", "2"}, "bad flags"},
        {{"0", "1733118119", "0", "1", "4", "6", "2"}, "refine level"},
        {{"0", "1733118119", "0", "2", "4", "x", "2"}, "bad label `x'"},
        {{"0", "1733118119", "0", "2", "pd"}, "no code given"},
        {{"0", "1733118119", "0", "2", "4", "6", "8", "2", "12", "16", "10"}, "label 16 out of range"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {base};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> out = run_program(args);
        ASSERT_FALSE(out.empty()) << c.message_part;
        EXPECT_NE(out[0].rfind("% Quixoran", 0), 0u) << out[0];
        EXPECT_NE(out[0].find(c.message_part), std::string::npos) << out[0];
        // A refusal is the whole output: one message line, with no banner before it and no load
        // command after it that would name an unwritten file.
        EXPECT_EQ(out.size(), 1u) << c.message_part;
        EXPECT_FALSE(exists(base + "-diagram.txt")) << c.message_part;
    }
    // The name goes to the child as a single argument with no shell between, so it is the
    // constructor itself that has to object to the semicolon.
    std::vector<std::string> out = run_program({folder + "/a;echo", "0", "1733118119", "0", "2", "4", "6", "2"});
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out[0].find("base name"), std::string::npos) << out[0];
}

TEST_F(DiagramProgram, PrintsTheLoadOfItsFileAndTheFlagsSteps) {
    if (!exists(kProgram)) GTEST_SKIP() << "diagram constructor not built";
    std::vector<std::string> out = run_program({base, "0", "1733118119", "3", "2", "pd", "1", "4", "2", "3", "4", "1", "3", "2"});
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("% Quixoran", 0), 0u) << out[0];
    // The load command has to name the very file opened below, built from the base name given as
    // the first argument.
    EXPECT_EQ(out[1], "load " + base + "-diagram.txt");
    EXPECT_NE(std::find(out.begin(), out.end(), "collision fast"), out.end());
    EXPECT_EQ(out.back(), "align axes");
    std::ifstream file(base + "-diagram.txt");
    std::string line;
    int components = 0, points = 0;
    while (std::getline(file, line)) {
        if (line == "% closed") components++;
        else points++;
    }
    EXPECT_EQ(components, 2);
    EXPECT_EQ(points, 4 * (2 + 2));  // four arcs of two points and two cut points each
}

// The file is replaced whole or not at all: a write that fails (here past a file-size limit of the
// program's) leaves the old file; a symbolic link at the name is replaced, the file it points to
// kept; no scratch file is left beside the target.
TEST_F(DiagramProgram, AFailedWriteOrALinkedTargetKeepsTheOldFile) {
    if (!exists(kProgram)) GTEST_SKIP() << "diagram constructor not built";
    const std::string file = base + "-diagram.txt", old_text = "% closed\n0 0 0\n1 0 0\n1 1 0\n";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<std::string> args = {base, "0", "1733118119", "0", "8", "4", "8", "10", "2", "6"};

    std::ofstream(file) << old_text;
    std::vector<std::string> out = run_program(args, 1);  // one block of 512 bytes
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out[0].find("cannot write"), std::string::npos) << out[0];
    EXPECT_EQ(read(file), old_text);

    // The same run without the limit replaces the file whole.
    out = run_program(args);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].rfind("% Quixoran", 0), 0u) << out[0];
    const std::string new_text = read(file);
    EXPECT_GT(new_text.size(), 512u);

    const std::string pointed = folder + "/pointed.txt";
    std::ofstream(pointed) << old_text;
    std::remove(file.c_str());
    ASSERT_EQ(symlink(pointed.c_str(), file.c_str()), 0);
    out = run_program(args);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].rfind("% Quixoran", 0), 0u) << out[0];
    EXPECT_EQ(read(pointed), old_text);
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read(file), new_text);
    std::remove(pointed.c_str());
    std::remove(file.c_str());

    // Nothing but the test's own files was left in the folder.
    int entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 0);
}

}  // namespace
