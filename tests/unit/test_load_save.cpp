// The load and save workers: a failed load puts back everything the file could have changed, a
// failed save leaves the old file and records nothing, and the raw dump's layout.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/runtime.h"
#include "dna/bptriad.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "dna/worms.h"
#include "dynamics/forces.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "io/file_utils.h"
#include "io/knot_file_services.h"
#include "io/load_save.h"
#include "io/native_file.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"
#include "model/transformations.h"
#include "model/view_matrix.h"
#include "model/world.h"
#include "scenery/blocks.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "render/colour/bead_colours.h"
#include "tests/scratch_folder.h"

namespace {

// A private folder for the files of one test, removed afterwards with all it holds ("" when none
// could be made: the test's files then fail to open, and nothing else is touched).
struct LoadSaveFolder {
    std::string path = make_scratch_folder("loadsave");
    ~LoadSaveFolder() { remove_scratch_folder(path); }
    std::string file(const char* name) const { return path.empty() ? std::string() : path + "/" + name; }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string quietly(std::function<void()> fn) {
    captured_output.clear();
    capture_output = 1;
    fn();
    capture_output = 0;
    return captured_output;
}

void fresh() {
    set_default_parameters();
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    if (!command_exists("load")) register_all_commands();
    last_saved_file.clear();
    last_loaded_file.clear();
}

}  // namespace

TEST(LoadWorker, FailedLoadPutsBackKnotNameViewAndMetadata) {
    fresh();
    LoadSaveFolder dir;
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}, {{{5, 5, 5}, {6, 5, 5}}, false}});
    std::strcpy(knot.component_table[1].name, "tail");
    set_knot_name("kept");
    meta_set_string("author", "me");
    view_matrix.m[4] = 0.5;
    params.vscale = 3;
    tangle_holder_count = 1;
    knot_fraction = {2, 7};

    // A file that changes the name, the view and the holders before it breaks off.
    std::string bytes = std::string("Quixoran 1.0  \f\n", 16);
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>(v >> s));
    };
    bytes += "NAME";
    u32(5);
    bytes += "other";
    bytes += "VSCL";
    u32(4);
    u32(0x40000000);  // 2.0f
    bytes += "comp";
    bytes += "LOCF";
    u32(12);
    u32(0);
    u32(0);
    u32(0);
    std::string path = dir.file("broken.k");
    write_file(path, bytes);
    std::string out = quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0); });
    EXPECT_NE(out.find("end of data before end of file"), std::string::npos) << out;
    EXPECT_NE(out.find("aborting load"), std::string::npos);

    ASSERT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.bead_count, 6);
    EXPECT_EQ(knot.bead_positions[4].x, 5);
    EXPECT_STREQ(knot.component_table[1].name, "tail");
    EXPECT_EQ(knot.component_table[1].closed, 0);
    ASSERT_NE(knot_name, nullptr);
    EXPECT_STREQ(knot_name, "kept");
    ASSERT_TRUE(meta_not_empty());
    EXPECT_EQ(view_matrix.m[4], 0.5);
    EXPECT_EQ(params.vscale, 3);
    EXPECT_EQ(tangle_holder_count, 1);
    EXPECT_EQ(knot_fraction.denominator, 7);
    EXPECT_EQ(knot.next_bead[3], 0);
    EXPECT_TRUE(last_loaded_file.empty());

    view_matrix.m[4] = 0;
    tangle_holder_count = 0;
    meta_clear();
    set_knot_name(nullptr);
}

TEST(LoadWorker, CombineAppendsAndShiftsHolders) {
    fresh();
    LoadSaveFolder dir;
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false}});
    tangle_holder_count = 1;
    for (int i = 0; i < 4; i++) tangle_holders[0].beads[i] = i;
    std::string path = dir.file("one.k");
    quietly([&] { EXPECT_EQ(save_file(path.c_str(), "", 0, ARG_TEXT, 1), 1); });
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true},
                     {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true},
                     {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
    tangle_holder_count = 0;
    quietly([&] { EXPECT_EQ(load_knot_file("comb", path.c_str(), 2), 1); });
    EXPECT_EQ(knot.component_count, 4);
    EXPECT_EQ(knot.component_table[3].first_bead, 9);
    ASSERT_EQ(tangle_holder_count, 1);
    EXPECT_EQ(tangle_holders[0].beads[0], 9);
    EXPECT_EQ(tangle_holders[0].beads[3], 12);
    tangle_holder_count = 0;
}

// The knot files reach the energy and the twist fix through their table; an empty slot reads
// energy 0 and leaves the twists alone.
namespace {
double fake_energy() { return 5.0; }
int twist_fix_calls = 0;
double twist_fix_given = 0;
void fake_twist_fix(int given, double twist) {
    twist_fix_calls++;
    twist_fix_given = given ? twist : -1;
}
}  // namespace

TEST(SaveWorker, EnergyRuleAndTwistFixGoThroughTheTable) {
    fresh();
    LoadSaveFolder dir;
    const KnotFileServices saved = knot_file_services;
    struct Case {
        bool installed;
        double savenergy;
        const char* says;
        bool written;
    } cases[] = {
        {true, 10.0, "knot energy is 5.000000\nchanging `savenergy' from 10.000000 to 5.000000\n", true},
        {true, 5.0, "knot energy of 5.000000 not less than maximum of 5.000000, not saving\n", false},
        {false, 1.0, "knot energy is 0.000000\nchanging `savenergy' from 1.000000 to 0.000000\n", true},
        {false, 0.0, "knot energy of 0.000000 not less than maximum of 0.000000, not saving\n", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}});
        knot_file_services.knot_energy = c.installed ? fake_energy : nullptr;
        params.savimprove = 2;
        params.savenergy = c.savenergy;
        std::string path = dir.file(("e" + std::to_string(n++) + ".k").c_str());
        std::string out = quietly([&] { execute_command_line(("save " + path).c_str()); });
        EXPECT_EQ(out.compare(0, std::strlen(c.says), c.says), 0) << out;
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.written);
    }
    params.savimprove = 0;

    // A load with aftwist asks for the twist fix with the default twist; unwired it loads alike.
    std::string knot_file = dir.file("e0.k");
    params.aftwist = 1;
    params.twdefault = 0.25;
    for (bool installed : {true, false}) {
        knot_file_services = saved;
        knot_file_services.fix_component_twists = installed ? fake_twist_fix : nullptr;
        twist_fix_calls = 0;
        twist_fix_given = 0;
        quietly([&] { execute_command_line(("load " + knot_file).c_str()); });
        EXPECT_EQ(knot.bead_count, 3);
        EXPECT_EQ(twist_fix_calls, installed ? 1 : 0);
        EXPECT_EQ(twist_fix_given, installed ? 0.25 : 0.0);
    }
    params.aftwist = 0;
    knot_file_services = saved;
}

TEST(SaveWorker, FailedWriteKeepsTheOldFile) {
    fresh();
    LoadSaveFolder dir;
    std::string path = dir.file("keep.k");
    write_file(path, "old contents");
    SafeFile f;
    ASSERT_TRUE(safe_file_open(&f, path.c_str(), false));
    std::fputs("new contents that never arrive", f.stream);
    close(output_descriptor(f.stream));  // the disk goes away under the writer
    std::string out = quietly([&] { EXPECT_FALSE(safe_file_commit(&f)); });
    EXPECT_NE(out.find("error writing"), std::string::npos) << out;
    EXPECT_EQ(contents(path), "old contents");
    // Nothing is left beside it.
    int entries = 0;
    if (DIR* d = opendir(dir.path.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.' || std::strlen(e->d_name) > 2;
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
}

// Targets the rename of a save must not replace: each is refused with its reason and stays as it
// was (kind, contents, permissions, links), and no temporary file is left beside it.
TEST(SaveWorker, RefusesTargetsThatAreNotPlainWritableFiles) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"read-only file",
         [](const std::string& p) {
             write_file(p, "old contents");
             chmod(p.c_str(), 0444);
         },
         "read-only"},
        {"hard link",
         [](const std::string& p) {
             write_file(p, "old contents");
             ASSERT_EQ(link(p.c_str(), (p + ".other").c_str()), 0);
         },
         "other hard links share it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
        LoadSaveFolder dir;
        std::string path = dir.file("target.k");
        c.make(path);
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::string out = quietly([&] { EXPECT_EQ(save_file(path.c_str(), "", 0, ARG_TEXT, 1), 0); });
        EXPECT_EQ(out, " *** not saving over `" + path + "': " + c.reason + "\n");
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(contents(path), "old contents");
        }
        int entries = 0;
        if (DIR* d = opendir(dir.path.c_str())) {
            while (dirent* e = readdir(d)) entries += std::strncmp(e->d_name, ".qxsave", 7) == 0;
            closedir(d);
        }
        EXPECT_EQ(entries, 0);
    }
}

// A symbolic link is saved through: the file it names gets the knot, the link stays a link.
TEST(SaveWorker, SavesThroughSymbolicLinks) {
    fresh();
    LoadSaveFolder dir;
    std::string real = dir.file("real.k"), alias = dir.file("alias.k");
    write_file(real, "old contents");
    chmod(real.c_str(), 0600);
    ASSERT_EQ(symlink(real.c_str(), alias.c_str()), 0);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    quietly([&] { EXPECT_EQ(save_file(alias.c_str(), "", 0, ARG_TEXT, 1), 1); });
    struct stat st;
    ASSERT_EQ(lstat(alias.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(real).size(), 92u);
}

TEST(SaveWorker, SavesReplaceWholeFilesAndKeepPermissions) {
    fresh();
    LoadSaveFolder dir;
    std::string path = dir.file("k.k");
    write_file(path, std::string(5000, 'x'));
    chmod(path.c_str(), 0640);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    quietly([&] { EXPECT_EQ(save_file(path.c_str(), "", 0, ARG_TEXT, 1), 1); });
    EXPECT_EQ(contents(path).size(), 92u);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(last_saved_file, path);
    EXPECT_EQ(recent_save_name(0), path);

    // A refused layout (one-component formats with a link) writes nothing and records nothing.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false}, {{{2, 0, 0}, {3, 0, 0}}, false}});
    std::string ming = dir.file("m.txt");
    write_file(ming, "keep me");
    last_saved_file.clear();
    quietly([&] { EXPECT_EQ(save_file(ming.c_str(), "ming", 0, ARG_TEXT, 2), 0); });
    EXPECT_EQ(contents(ming), "keep me");
    EXPECT_TRUE(last_saved_file.empty());
    EXPECT_EQ(params.sformat, 0);
}

TEST(SaveWorker, RawDumpLayout) {
    fresh();
    LoadSaveFolder dir;
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
    params.iteration = 12;
    std::string pattern = dir.file("frame%03d.raw");
    quietly([&] { EXPECT_EQ(write_raw_dump(pattern.c_str(), 1), 1); });
    std::string bytes = contents(dir.file("frame012.raw"));
    // count, first/last, bead count, prev, next, positions: all in host order.
    ASSERT_EQ(bytes.size(), 4u + 8 + 4 + 12 + 12 + 72);
    int32_t head[4];
    std::memcpy(head, bytes.data(), sizeof head);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(head[2], 2);
    EXPECT_EQ(head[3], 3);
    double x;
    std::memcpy(&x, bytes.data() + 40 + 24, sizeof x);
    EXPECT_EQ(x, 1.0);
    std::string out = quietly([&] { EXPECT_EQ(write_raw_dump(dir.file("a%s").c_str(), 1), 0); });
    EXPECT_NE(out.find("bad file name pattern"), std::string::npos);
}

namespace {

struct BeadArrays {
    std::vector<Vec3> positions;
    std::vector<int32_t> prev, next;
    std::vector<double> masses;
    std::vector<int8_t> clusters;
    int beads = 0, components = 0;
};

BeadArrays bead_arrays() {
    BeadArrays a;
    a.beads = knot.bead_count;
    a.components = knot.component_count;
    a.positions.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    a.prev.assign(knot.prev_bead, knot.prev_bead + knot.bead_count);
    a.next.assign(knot.next_bead, knot.next_bead + knot.bead_count);
    a.masses.assign(knot.bead_masses, knot.bead_masses + knot.bead_count);
    if (knot.cluster_ids) a.clusters.assign(knot.cluster_ids, knot.cluster_ids + knot.bead_count);
    return a;
}

// Bit for bit: a -0.0 must come back as -0.0.
void expect_same_arrays(const BeadArrays& a, const BeadArrays& b, const std::string& what) {
    ASSERT_EQ(a.beads, b.beads) << what;
    EXPECT_EQ(a.components, b.components) << what;
    EXPECT_EQ(std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(Vec3)), 0) << what;
    EXPECT_EQ(a.prev, b.prev) << what;
    EXPECT_EQ(a.next, b.next) << what;
    EXPECT_EQ(std::memcmp(a.masses.data(), b.masses.data(), a.masses.size() * sizeof(double)), 0) << what;
    EXPECT_EQ(a.clusters, b.clusters) << what;
}

std::string native_header() { return std::string("Quixoran 1.0  \f\n", 16); }

void put_u32(std::string& bytes, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>(v >> s));
}

void put_f32(std::string& bytes, float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    put_u32(bytes, u);
}

void put_f64(std::string& bytes, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    put_u32(bytes, static_cast<uint32_t>(u >> 32));
    put_u32(bytes, static_cast<uint32_t>(u));
}

// The knot of the failed-load cases: a closed square and an open three-bead chain, built in place
// (build_test_knot would grow the arrays to 20000 beads).
void build_square_and_chain() {
    const Vec3 points[7] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {7, 6, 5}};
    std::copy(points, points + 7, knot.bead_positions);
    knot.bead_count = 7;
    knot.component_count = 2;
    knot.cluster_count = 0;
    for (int c = 0; c < 2; c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = c == 0 ? 0 : 4;
        r.last_bead = c == 0 ? 3 : 6;
        r.closed = c == 0 ? 1 : 0;
        r.attributes = 0;
        r.name[0] = '\0';
    }
    rebuild_bead_links();
}

// The same knot in arrays just big enough for the broken files' ten beads (a load hands their
// positions to the undo snapshot) or in roomy ones (a load copies them).
void build_square_and_chain_in(bool filled) {
    quietly([&] {
        if (filled) free_knot_arrays();
        allocate_beads(filled ? 12 : 20000, 1);
        allocate_components(1022, 1);
    });
    build_square_and_chain();
    knot_changed();
}

}  // namespace

// A failed load puts back every per-bead array of the replaced knot exactly, however it was kept
// (links told from the components or copied, masses all 1 or not, cluster ids or none), whether
// or not an undo snapshot was stored, also when the file's command line cleared the knot memory
// before the file broke off; and a load that succeeds leaves an undo step to the old knot. Both in
// roomy arrays, where the positions are copied, and in arrays the knot fills, where they are
// handed over to the snapshot.
TEST(LoadWorker, FailedLoadsPutBackEveryBeadArrayOfTheReplacedKnot) {
    struct Case {
        const char* name;
        void (*prepare)();  // changes the replaced knot's arrays
        bool armed;         // an undo snapshot is stored
        const char* command_line;  // a COMM section before the break, or null
    } cases[] = {
        {"plain knot, undo stored", [] {}, true, nullptr},
        {"plain knot, no undo", [] {}, false, nullptr},
        {"masses not all 1",
         [] {
             knot.bead_masses[2] = 0.25;
             knot.bead_masses[5] = -0.0;
         },
         true, nullptr},
        {"links not the components' rings",
         [] {
             // The first component walked the other way round.
             for (int b = 0; b < 4; b++) {
                 knot.next_bead[b] = (b + 3) % 4;
                 knot.prev_bead[b] = (b + 1) % 4;
             }
         },
         true, nullptr},
        {"cluster ids set",
         [] {
             if (!knot.cluster_ids) allocate_cluster_array();
             knot.cluster_ids[1] = 3;
         },
         true, nullptr},
        {"a -0.0 coordinate", [] { knot.bead_positions[3].y = -0.0; }, true, nullptr},
        {"the file clears the memory first", [] {}, true, "undo init"},
    };
    for (bool filled : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (filled ? ", arrays filled" : ", roomy arrays");
            fresh();
            clear_memo_store();
            LoadSaveFolder dir;
            build_square_and_chain_in(filled);
            c.prepare();
            const BeadArrays before = bead_arrays();
            std::string bytes = native_header();
            if (c.command_line) {
                bytes += "COMM";
                put_u32(bytes, static_cast<uint32_t>(std::strlen(c.command_line)));
                bytes += c.command_line;
            }
            // A whole component over every old bead (new positions and links), masses for it, then a
            // second component announced with three beads and given one.
            bytes += "comp";
            bytes += "LOCF";
            put_u32(bytes, 7 * 12);
            for (int k = 0; k < 21; k++) put_u32(bytes, 0x41000000u + static_cast<uint32_t>(k) * 0x100000u);
            bytes += "MASS";
            put_u32(bytes, 7 * 4);
            for (int k = 0; k < 7; k++) put_u32(bytes, 0x40000000);
            bytes += "comp";
            bytes += "LOCF";
            put_u32(bytes, 36);
            put_u32(bytes, 0x3f800000);
            put_u32(bytes, 0x40000000);
            put_u32(bytes, 0x40400000);
            std::string path = dir.file("broken.k");
            write_file(path, bytes);
            undo_armed = c.armed ? 1 : 0;
            quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0) << name; });
            expect_same_arrays(bead_arrays(), before, name);
            // The same knot loads whole from a file that does not break, and undo brings back the old one.
            std::string good = native_header() + "comp";
            good += "LOCF";
            put_u32(good, 24);
            for (uint32_t v : {0x3f800000u, 0x40000000u, 0x40400000u, 0x40800000u, 0x40a00000u, 0x40c00000u})
                put_u32(good, v);
            good += "endf";
            write_file(path, good);
            undo_armed = 1;
            quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 1) << name; });
            EXPECT_EQ(knot.bead_count, 2) << name;
            EXPECT_EQ(knot.bead_positions[1].z, 6) << name;
            perform_undo("");
            BeadArrays undone = bead_arrays();
            EXPECT_EQ(undone.beads, before.beads) << name;
            EXPECT_EQ(
                std::memcmp(undone.positions.data(), before.positions.data(), before.positions.size() * sizeof(Vec3)), 0)
                << name;
            clear_memo_store();
        }
    }
    quietly([] { allocate_beads(20000, 1); });  // the later tests' roomy arrays
}

// A load that replaces a large knot hands the old position array to the undo snapshot instead of
// copying it: a failed read must still put back every bead, a good one must leave the old knot
// one undo away, and the fresh positions must hold the file's beads.
TEST(LoadWorker, ALargeReplacedKnotComesBackAfterAFailedLoadAndByUndo) {
    fresh();
    clear_memo_store();
    LoadSaveFolder dir;
    const int n = 600000;
    if (knot.bead_capacity < n + 10) allocate_beads(n + 10, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    knot.bead_count = n;
    knot.component_count = 1;
    knot.component_table[0].first_bead = 0;
    knot.component_table[0].last_bead = n - 1;
    knot.component_table[0].closed = 1;
    for (int i = 0; i < n; i++) knot.bead_positions[i] = {std::cos(i * 0.001), std::sin(i * 0.002), i * 1e-6};
    knot.bead_positions[17].x = -0.0;
    rebuild_bead_links();
    knot_changed();
    const BeadArrays before = bead_arrays();
    for (bool armed : {true, false}) {
        std::string bytes = native_header() + "comp";
        bytes += "LOCF";
        put_u32(bytes, 36);
        put_u32(bytes, 0x3f800000);
        std::string path = dir.file("broken.k");
        write_file(path, bytes);
        undo_armed = armed ? 1 : 0;
        quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0); });
        expect_same_arrays(bead_arrays(), before, armed ? "failed, undo stored" : "failed, no undo");
    }
    std::string good = native_header() + "comp";
    good += "LOCF";
    put_u32(good, 24);
    for (uint32_t v : {0x3f800000u, 0x40000000u, 0x40400000u, 0x40800000u, 0x40a00000u, 0x40c00000u}) put_u32(good, v);
    good += "endf";
    std::string path = dir.file("good.k");
    write_file(path, good);
    undo_armed = 1;
    quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 1); });
    ASSERT_EQ(knot.bead_count, 2);
    EXPECT_EQ(knot.bead_positions[0].x, 1);
    EXPECT_EQ(knot.bead_positions[1].z, 6);
    EXPECT_EQ(knot.bead_positions[2].x, 0);  // the fresh array is zero beyond the beads read
    perform_undo("");
    BeadArrays undone = bead_arrays();
    ASSERT_EQ(undone.beads, n);
    EXPECT_EQ(std::memcmp(undone.positions.data(), before.positions.data(), before.positions.size() * sizeof(Vec3)), 0);
    clear_memo_store();
}

// A value that is not finite is refused in every coordinate encoding, wherever it sits (first
// bead, a later chunk of a long section, the second of two sections), and the knot is left as it
// was; the same file with that one value finite loads.
TEST(LoadWorker, FilesHoldingValuesOutOfRangeAreRefusedInEveryEncoding) {
    struct Case {
        const char* what;
        std::string (*body)(bool spoil);  // one value not finite when spoilt
    } cases[] = {
        {"LOCF, a NaN in the first bead",
         [](bool spoil) {
             std::string b = "compLOCF";
             put_u32(b, 36);
             for (int k = 0; k < 9; k++) put_f32(b, k == 0 && spoil ? std::numeric_limits<float>::quiet_NaN() : k);
             return b;
         }},
        {"LOCF, an infinity in the last of 17000 beads (the second piece read)",
         [](bool spoil) {
             std::string b = "compLOCF";
             put_u32(b, 17000 * 12);
             for (int k = 0; k < 51000; k++)
                 put_f32(b, k == 50999 && spoil ? std::numeric_limits<float>::infinity() : 0.001f * k);
             return b;
         }},
        {"LOCF, a NaN in the second section",
         [](bool spoil) {
             std::string b = "compLOCF";
             put_u32(b, 36);
             for (int k = 0; k < 9; k++) put_f32(b, k);
             b += "compLOCF";
             put_u32(b, 36);
             for (int k = 0; k < 9; k++) put_f32(b, k == 7 && spoil ? std::numeric_limits<float>::quiet_NaN() : k);
             return b;
         }},
        {"LOCD, a minus infinity",
         [](bool spoil) {
             std::string b = "compLOCD";
             put_u32(b, 72);
             for (int k = 0; k < 9; k++) put_f64(b, k == 4 && spoil ? -std::numeric_limits<double>::infinity() : k);
             return b;
         }},
        {"LOCS, an infinite scale",
         [](bool spoil) {
             std::string b = "compLOCS";
             put_u32(b, 16 + 3 * 6);
             put_f32(b, spoil ? std::numeric_limits<float>::infinity() : 1.0f / 64000);
             for (int k = 0; k < 3; k++) put_f32(b, 0);
             for (int k = 0; k < 9; k++) b += std::string(1, '\0') + std::string(1, static_cast<char>(k));
             return b;
         }},
        {"LOCC, a NaN in the first bead",
         [](bool spoil) {
             std::string b = "compLOCC";
             put_u32(b, 24 + 2 * 3);
             for (int k = 0; k < 3; k++) put_f32(b, 0.5f);
             for (int k = 0; k < 3; k++) put_f32(b, k == 1 && spoil ? std::numeric_limits<float>::quiet_NaN() : k);
             b += std::string("\x01\x02\x03\x04\x05\x06", 6);
             return b;
         }},
    };
    fresh();
    clear_memo_store();
    LoadSaveFolder dir;
    const std::string path = dir.file("values.k");
    for (const Case& c : cases) {
        build_square_and_chain_in(false);
        const BeadArrays before = bead_arrays();
        write_file(path, native_header() + c.body(true) + "endf");
        undo_armed = 1;
        std::string out = quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0) << c.what; });
        EXPECT_NE(out.find("file holds numbers out of range"), std::string::npos) << c.what << ": " << out;
        expect_same_arrays(bead_arrays(), before, c.what);
        write_file(path, native_header() + c.body(false) + "endf");
        int loaded = 0;
        out = quietly([&] { loaded = load_knot_file(path.c_str(), "", 1); });
        EXPECT_EQ(loaded, 1) << c.what << ": " << out;
    }
    clear_memo_store();
}

// A combining load appends to the knot's own beads, which must stay in place whether the arrays
// are roomy or filled by the knot, and undo takes the knot back to itself alone.
TEST(LoadWorker, CombineKeepsTheKnotsBeadsInRoomyAndFilledArrays) {
    fresh();
    clear_memo_store();
    LoadSaveFolder dir;
    std::string file = native_header() + "comp";
    file += "LOCF";
    put_u32(file, 24);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) put_f32(file, v);
    file += "endf";
    const std::string path = dir.file("two.k");
    write_file(path, file);
    for (bool filled : {false, true}) {
        const char* regime = filled ? "arrays filled" : "roomy arrays";
        build_square_and_chain_in(filled);
        const BeadArrays before = bead_arrays();
        undo_armed = 1;
        quietly([&] { EXPECT_EQ(load_knot_file("combine", path.c_str(), 2), 1) << regime; });
        ASSERT_EQ(knot.bead_count, 9) << regime;
        EXPECT_EQ(std::memcmp(knot.bead_positions, before.positions.data(), 7 * sizeof(Vec3)), 0) << regime;
        EXPECT_EQ(knot.bead_positions[8].z, 6) << regime;
        perform_undo("");
        expect_same_arrays(bead_arrays(), before, regime);
        clear_memo_store();
    }
    quietly([] { allocate_beads(20000, 1); });
}

// A load resets every mass of the knot it reads to 1 when the file gives none: the replaced
// knot's masses that were not all 1, stale masses past its beads, and a mass the file's own
// command line set after its beads.
TEST(LoadWorker, ALoadResetsEveryMassTheFileDoesNotGive) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* command_line;  // run after the file's beads, or null
    } cases[] = {
        {"the replaced masses not all 1", [] { knot.bead_masses[3] = 0.25; }, nullptr},
        {"stale masses past the replaced beads",
         [] {
             for (int b = 7; b < 10; b++) knot.bead_masses[b] = 0.5;
         },
         nullptr},
        {"a mass set by the file's command line", [] {}, "rmass 2 0.5"},
    };
    fresh();
    LoadSaveFolder dir;
    const std::string path = dir.file("ten.k");
    for (const Case& c : cases) {
        clear_memo_store();
        build_square_and_chain_in(false);
        c.prepare();
        std::string file = native_header() + "comp";
        file += "LOCF";
        put_u32(file, 10 * 12);
        for (int k = 0; k < 30; k++) put_f32(file, static_cast<float>(k));
        if (c.command_line) {
            file += "COMM";
            put_u32(file, static_cast<uint32_t>(std::strlen(c.command_line)));
            file += c.command_line;
        }
        file += "endf";
        write_file(path, file);
        undo_armed = 1;
        std::string out = quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 1) << c.what; });
        ASSERT_EQ(knot.bead_count, 10) << c.what << ": " << out;
        for (int b = 0; b < 10; b++) EXPECT_EQ(knot.bead_masses[b], 1.0) << c.what << ", bead " << b;
    }
    clear_memo_store();
}

// A loaded knot starts at rest whatever moved the one it replaces: steps of either force type, the
// velocity command, an exchange of positions into the velocities, a turn of zero velocities (which
// leaves -0.0), and a velocity the file's own command line sets. The replaced knot has more beads
// than the file, so every loaded bead sits in slots the earlier knot's reset had found zero.
TEST(LoadWorker, ALoadedKnotStartsAtRestWhateverMovedTheReplacedOne) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;    // run on the replaced knot
        double turn;                       // degrees about z for every component, after the lines
        const char* command_line;          // the file's, run after its beads, or null
    } cases[] = {
        {"second-order steps", {"force 1", "go 4"}, 0, nullptr},
        {"first-order steps", {"force 2", "go 3"}, 0, nullptr},
        {"the velocity command", {"velocity 0.5 -1 2"}, 0, nullptr},
        {"radial velocities", {"velocity radial 0.25"}, 0, nullptr},
        {"positions exchanged into the velocities", {"rmsgo init", "bswap s v"}, 0, nullptr},
        {"a turn of zero velocities", {}, 150, nullptr},
        {"a velocity set by the file's command line", {}, 0, "velocity 1 2 3"},
    };
    fresh();
    LoadSaveFolder dir;
    const std::string small = dir.file("small.k"), large = dir.file("large.k");
    auto write_ring = [&](const std::string& path, int beads, const char* command_line) {
        std::string file = native_header() + "comp";
        file += "LOCF";
        put_u32(file, static_cast<uint32_t>(12 * beads));
        for (int k = 0; k < beads; k++) {
            const double t = 2 * M_PI * k / beads;
            for (double v : {3 * std::cos(t), 3 * std::sin(t), 0.5 * std::sin(3 * t)}) put_f32(file, static_cast<float>(v));
        }
        if (command_line) {
            file += "COMM";
            put_u32(file, static_cast<uint32_t>(std::strlen(command_line)));
            file += command_line;
        }
        write_file(path, file + "endf");
    };
    write_ring(large, 60, nullptr);
    quietly([] {
        allocate_beads(100, 1);
        allocate_components(4, 1);
    });
    const int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    for (const Case& c : cases) {
        clear_memo_store();
        reset_dynamics_parameters();
        std::string out = quietly([&] { EXPECT_EQ(load_knot_file(large.c_str(), "", 1), 1) << c.what; });
        ASSERT_EQ(knot.bead_count, 60) << c.what << ": " << out;
        for (const char* line : c.lines) quietly([&] { execute_command_line(line); });
        if (c.turn != 0) rotate_component_about(0, 'z', 0, c.turn);
        bool moving = c.command_line != nullptr;
        const Vec3 zero{0, 0, 0};
        for (int b = 0; b < 24; b++)
            moving = moving || std::memcmp(&knot.bead_velocities[b], &zero, sizeof zero) != 0 ||
                     std::memcmp(&knot.bead_forces[b], &zero, sizeof zero) != 0;
        EXPECT_TRUE(moving) << c.what << ": nothing moved, so the case shows nothing";
        write_ring(small, 24, c.command_line);
        out = quietly([&] { EXPECT_EQ(load_knot_file(small.c_str(), "", 1), 1) << c.what; });
        ASSERT_EQ(knot.bead_count, 24) << c.what << ": " << out;
        for (int b = 0; b < 24; b++) {
            EXPECT_EQ(std::memcmp(&knot.bead_velocities[b], &zero, sizeof zero), 0) << c.what << ", bead " << b;
            EXPECT_EQ(std::memcmp(&knot.bead_forces[b], &zero, sizeof zero), 0) << c.what << ", bead " << b;
        }
    }
    graphics_enabled = saved_graphics;
    reset_dynamics_parameters();
    clear_memo_store();
}

namespace {
// What the knot's own DNA and block data hold, compared whole.
struct OwnedData {
    std::vector<BasePairTriad> triads;
    std::vector<std::string> sequences;
    int sequence_count = 0;
    std::vector<std::pair<Vec3, std::vector<double>>> worms;  // start, segment lengths and angles
    std::vector<std::string> blocks;                          // name and geometry
    DnaLoopState loop;
    int loop_configuration = 0;
    double sphere_radius = 0, length0 = 0, length1 = 0;
    int blocks_shown = 0;
    int celtic_rows = 0, celtic_cols = 0, celtic_cells = 0, celtic_in_use = 0;
    // Each traced path's points (cell, corner and over or under) and the tracer's cell.
    std::vector<std::vector<int>> celtic_paths;
    int celtic_tracer_cell = -1;
    std::vector<std::string> bead_colours;  // each record's bytes
    float bead_colour_radius = 0;
};

OwnedData owned_data() {
    OwnedData d;
    d.triads.assign(bptriad.triads.begin(), bptriad.triads.begin() + bptriad.triad_count);
    for (int c = 0; c < knot.component_count; c++) d.sequences.push_back(bptriad.sequences[c]);
    d.sequence_count = bptriad.sequence_count;
    for (const auto& w : worm_list) {
        std::vector<double> segments;
        for (const WormSegment& s : w->segments) segments.insert(segments.end(), {s.length, s.theta, s.phi, s.tau});
        d.worms.emplace_back(w->start, segments);
    }
    for (const BlockRecord* b = block_list_head; b; b = b->next)
        d.blocks.push_back(b->name + " " + std::to_string(b->position.x) + " " + std::to_string(b->size.y) + " " +
                           std::to_string(b->colour[2]));
    d.loop = dna_loop;
    d.loop_configuration = dna_loop_configuration;
    d.sphere_radius = utility_sphere_radius;
    d.length0 = dna_params.length0;
    d.length1 = dna_params.length1;
    d.blocks_shown = blocks_shown;
    d.celtic_rows = celtic_grid.grid_rows;
    d.celtic_cols = celtic_grid.grid_cols;
    d.celtic_cells = celtic_cell_count();
    d.celtic_in_use = celtic_settings.grid_in_use;
    for (const CelticPath* path = ::celtic_paths; path; path = path->next) {
        d.celtic_paths.emplace_back();
        for (const PathPoint* p = path->first; p; p = p->next)
            d.celtic_paths.back().insert(d.celtic_paths.back().end(), {p->cell_index, p->corner, p->crossing});
    }
    d.celtic_tracer_cell = celtic_trace.current_cell ? celtic_trace.current_cell->index : -1;
    for (const BeadColourRecord& r : bead_colour_records)
        d.bead_colours.emplace_back(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
    d.bead_colour_radius = maxRadius;
    return d;
}

void expect_same_owned_data(const OwnedData& a, const OwnedData& b, const std::string& what) {
    ASSERT_EQ(a.triads.size(), b.triads.size()) << what;
    for (size_t k = 0; k < a.triads.size(); k++) {
        EXPECT_EQ(std::memcmp(&a.triads[k].u, &b.triads[k].u, 3 * sizeof(Vec3)), 0) << what << ", triad " << k;
        EXPECT_EQ(a.triads[k].base_type, b.triads[k].base_type) << what << ", triad " << k;
    }
    EXPECT_EQ(a.sequences, b.sequences) << what;
    EXPECT_EQ(a.sequence_count, b.sequence_count) << what;
    ASSERT_EQ(a.worms.size(), b.worms.size()) << what;
    for (size_t k = 0; k < a.worms.size(); k++) {
        EXPECT_EQ(std::memcmp(&a.worms[k].first, &b.worms[k].first, sizeof(Vec3)), 0) << what;
        EXPECT_EQ(a.worms[k].second, b.worms[k].second) << what;
    }
    EXPECT_EQ(a.blocks, b.blocks) << what;
    const auto loop_vectors = [](const DnaLoopState& l) {
        return std::vector<Vec3>{l.t0, l.u0, l.v0, l.w0, l.dir_t, l.dir_u, l.dir_v, l.dir_w};
    };
    const auto loop_numbers = [](const DnaLoopState& l) {
        return std::vector<double>{double(l.edges0), double(l.edges1), l.acni, l.swi, l.len0i, l.len1i, l.sep0i,
                                   l.sep1i, l.acnd, l.swd, l.len0d, l.len1d, l.sep0d, l.sep1d, l.acni_tot,
                                   l.swi_tot, l.acnd_tot, l.swd_tot, l.acnd_post, l.swd_post, l.arc_angle,
                                   l.cone_angle_t, l.cone_angle_v, l.fan_angle_u, l.fan_angle_w,
                                   l.interior_cosine, double(l.hj_look), l.saved_cyl_rad};
    };
    const std::vector<Vec3> va = loop_vectors(a.loop), vb = loop_vectors(b.loop);
    for (size_t k = 0; k < va.size(); k++)
        for (int d = 0; d < 3; d++) EXPECT_EQ(va[k][d], vb[k][d]) << what << ", loop vector " << k;
    EXPECT_EQ(loop_numbers(a.loop), loop_numbers(b.loop)) << what;
    EXPECT_EQ(a.blocks_shown, b.blocks_shown) << what;
    EXPECT_EQ(a.celtic_rows, b.celtic_rows) << what;
    EXPECT_EQ(a.celtic_cols, b.celtic_cols) << what;
    EXPECT_EQ(a.celtic_cells, b.celtic_cells) << what;
    EXPECT_EQ(a.celtic_in_use, b.celtic_in_use) << what;
    EXPECT_EQ(a.celtic_paths, b.celtic_paths) << what;
    EXPECT_EQ(a.celtic_tracer_cell, b.celtic_tracer_cell) << what;
    EXPECT_EQ(a.bead_colours, b.bead_colours) << what;
    EXPECT_EQ(a.bead_colour_radius, b.bead_colour_radius) << what;
    EXPECT_EQ(a.loop_configuration, b.loop_configuration) << what;
    EXPECT_EQ(a.sphere_radius, b.sphere_radius) << what;
    EXPECT_EQ(a.length0, b.length0) << what;
    EXPECT_EQ(a.length1, b.length1) << what;
}

// One closed component of three beads, with one coordinate not finite when asked.
std::string three_beads(bool nan_position = false) {
    std::string b = "compAttr";
    put_u32(b, 1);
    b += "LOCF";
    put_u32(b, 36);
    for (int k = 0; k < 9; k++)
        put_f32(b, k == 4 && nan_position ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(k % 3));
    return b;
}

// Sections of the file's own that a load would give the DNA loop and the blocks.
std::string loop_and_block() {
    std::string b = "DNAL";
    put_u32(b, 104);
    for (int k = 0; k < 26; k++) put_f32(b, 0.25f);
    b += "BLOK";
    put_u32(b, 36 + 5);
    b += "other";
    for (int k = 0; k < 9; k++) put_f32(b, 0.5f);
    return b;
}

// A Celtic grid of one row of two cells and one colour-by-curvature record, as a file gives them.
std::string celtic_grid_and_bead_colours() {
    std::string b = "CELT";
    put_u32(b, 14);
    b += "grid";
    put_u32(b, 1);
    put_u32(b, 2);
    b += std::string(2, '\0');
    b += "CBC1";
    put_u32(b, 15);
    b += std::string(11, '\x40');
    put_f32(b, 2.0f);
    return b;
}

// A Celtic mesh of one cell whose last corner is not finite: refused within its own section.
std::string celtic_mesh_not_finite() {
    std::string b = "CELT";
    put_u32(b, 8 + 69);
    b += "Mesh";
    put_u32(b, 1);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, std::numeric_limits<float>::infinity(), 0}};
    for (const auto& corner : corners) {
        for (float v : corner) put_f32(b, v);
        put_u32(b, 0xffffffffu);
    }
    b += std::string(5, '\0');
    return b;
}

std::string triads(int count, bool nan_triad = false) {
    std::string b = "TRIA";
    put_u32(b, static_cast<uint32_t>(24 * count));
    for (int t = 0; t < count; t++)
        for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
            put_f32(b, nan_triad && t == count - 1 && v == 0 ? std::numeric_limits<float>::quiet_NaN() : v);
    return b;
}
}  // namespace

// A load that fails, however it fails, leaves the knot's triads, base sequences, worms, DNA loop,
// blocks and Celtic design (the grid, its traced paths and the tracer's place) as they were, none
// of the refused file's own taking their place.
TEST(LoadWorker, FailedLoadsKeepTheKnotsTriadsSequencesWormsLoopAndBlocks) {
    struct Case {
        const char* what;
        std::string body;
        bool exists;  // false: the file is not there at all
    } cases[] = {
        {"a position not finite", loop_and_block() + three_beads() + triads(3) + three_beads(true), true},
        {"a section that breaks off", loop_and_block() + three_beads() + triads(3) + "compLOCF" +
                                          std::string("\0\0\0\x30\0\0\0\0", 8), true},
        {"no such file", "", false},
        {"a triad not finite", loop_and_block() + three_beads() + triads(3) + three_beads() + triads(3, true), true},
        {"a TRIA for more beads than its component", loop_and_block() + three_beads() + triads(4), true},
        {"a Celtic grid and bead colours before a position not finite",
         celtic_grid_and_bead_colours() + three_beads() + three_beads(true), true},
        {"a Celtic mesh corner not finite", three_beads() + celtic_mesh_not_finite(), true},
    };
    fresh();
    LoadSaveFolder dir;
    build_square_and_chain_in(false);
    quietly([] {
        execute_command_line("dna sequence GATC");
        execute_command_line("dna twist");
        new_worm({1, 2, 3}, false, 4);
        const double colour[3] = {0.1, 0.2, 0.3};
        add_block("mine", {1, 1, 1}, {2, 3, 4}, colour);
        execute_command_line("celtic grid 4 3");
        execute_command_line("celtic diagram");
    });
    cbcAlloc();
    bead_colour_records[1].bytes[CBC_BEAD_RADIUS] = 9;
    ASSERT_EQ(celtic_cell_count(), 12);
    ASSERT_NE(::celtic_paths, nullptr);
    const DnaLoopState loop_was = dna_loop;
    const int configuration_was = dna_loop_configuration;
    const double length0_was = dna_params.length0;
    dna_loop.acni = 1.5;
    dna_loop.u0 = {0, 1, 0};
    dna_loop_configuration = 2;
    dna_params.length0 = 7;
    ASSERT_GT(bptriad.triad_count, 0);
    ASSERT_GT(bptriad.sequence_count, 0);
    ASSERT_FALSE(worm_list.empty());
    const OwnedData before = owned_data();
    const BeadArrays beads = bead_arrays();
    for (const Case& c : cases) {
        const std::string path = dir.file(c.exists ? "refused.k" : "missing.k");
        if (c.exists) write_file(path, native_header() + c.body + "endf");
        std::string out = quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0) << c.what; });
        expect_same_arrays(bead_arrays(), beads, c.what);
        expect_same_owned_data(owned_data(), before, std::string(c.what) + ": " + out);
    }
    // Blocks shown stays so without any block too.
    quietly([] { clear_blocks(); });
    blocks_shown = 1;
    const std::string path = dir.file("refused.k");
    quietly([&] { EXPECT_EQ(load_knot_file(path.c_str(), "", 1), 0); });
    EXPECT_EQ(blocks_shown, 1);
    quietly([] {
        clear_bptriads();
        clear_base_sequences();
        free_worms();
        clear_blocks();
    });
    discard_paths();
    install_celtic_cells(nullptr, 0);
    celtic_settings.grid_in_use = 0;
    bead_colour_records.clear();
    maxRadius = 0.5f;
    dna_loop = loop_was;
    dna_loop_configuration = configuration_was;
    dna_params.length0 = length0_was;
}
