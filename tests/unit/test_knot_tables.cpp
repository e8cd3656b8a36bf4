// The knot table's index arithmetic against its counts, the argument-type check, the random
// batches (which must end when nothing more can be drawn) and the special collection's age rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/random.h"
#include "io/knot_tables.h"
#include "knot_test_support.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Safe to call from several tests in one binary: the parameters go back to their defaults on each
// call, while registration runs only when "knot" is not yet known.
void ensure_commands() {
    set_default_parameters();
    if (!command_exists("knot")) register_all_commands();
}

// The capture swallows the range line that a refused index prints, so tests can compare plain
// strings; "-" stands for a refusal.
std::string name_of(int index) {
    std::string name;
    CaptureOutput quiet;
    return table_index_to_knot(index, nullptr, nullptr, nullptr, &name) ? name : "-";
}

// A folder that is the working directory while it lives (the read search path starts with ".").
struct WorkingFolder {
    std::string path, previous;
    WorkingFolder() {
        // mkdtemp replaces the six X characters in place, so it needs this writable string and not
        // a literal.
        std::string templ_pattern = scratch_base() + "/qxtables-XXXXXX";
        char* templ = &templ_pattern[0];
        path = mkdtemp(templ);
        char buf[4096];
        // If the current folder cannot be read, the destructor still needs somewhere to return to,
        // hence /tmp.
        previous = getcwd(buf, sizeof buf) ? buf : "/tmp";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    // The process steps out of the folder before deleting it; otherwise later tests would run in a
    // working directory that no longer exists.
    ~WorkingFolder() {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::filesystem::remove_all(path);
    }
    // Names are relative, so files land in the folder only while it is the working directory. A
    // failed ASSERT_NE returns from this helper alone; the calling test goes on.
    void write(const std::string& name, const std::string& text) {
        FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

const char kSquareKnot[] = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

}  // namespace

// The rows sit on the group borders: one component takes indices 1 to 250, two take 251 to 342,
// three 343 to 378, four 379 to 383, and five only 384. The name leaves out the component count
// when it is one, so index 2 is 3.1 but index 252 is 2.2.1.
TEST(KnotTables, NamesOfIndices) {
    struct Case {
        int set;
        bool writhe;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {1, false, 1, "0.1"},     {1, false, 2, "3.1"},       {1, false, 5, "5.2"},       {1, false, 250, "10.165"},
        {1, false, 251, "0.2.1"}, {1, false, 252, "2.2.1"},   {1, false, 342, "9.2.61"},  {1, false, 343, "0.3.1"},
        {1, false, 344, "6.3.1"}, {1, false, 378, "9.3.21"},  {1, false, 379, "0.4.1"},   {1, false, 383, "9.4.1"},
        {1, false, 384, "0.5.1"}, {1, false, 0, "-"},         {1, false, 385, "-"},       {1, false, -1, "-"},
        {2, false, 2, "ms/3.1"},  {4, false, 252, "mseq/2.2.1"}, {8, false, 384, "mscl/0.5.1"},
        {3, false, 2, "3.1"},  // a set without a folder
        {1, true, 2, "3_1"},      {1, true, 252, "2_2_1"},    {2, true, 5, "ms/5_2"},
    };
    for (const Case& c : cases) {
        knot_table_set = c.set;
        writhe_catalogue = c.writhe;
        EXPECT_EQ(name_of(c.index), c.name) << c.index << " set " << c.set;
    }
    // Both are globals that the naming reads, so they are put back for the tests that compare
    // plain dotted names.
    knot_table_set = 1;
    writhe_catalogue = false;
}

TEST(KnotTables, EveryIndexFallsInItsGroupOnce) {
    // Walking the indices in order must run through the groups of the count table in order, each
    // position from 1 to the group's count exactly once.
    int expected_components = 1, expected_crossings = 0, expected_position = 0;
    // Steps to the next position, passing over groups whose count is zero. After 0.1 the position
    // becomes 2, above the count of 1; it restarts at 1, skips the empty groups of 1 and 2
    // crossings and stops at 3.1, which is index 2.
    auto advance = [&]() {
        expected_position++;
        while (expected_position > knot_table_counts[expected_components - 1][expected_crossings]) {
            expected_position = 1;
            if (++expected_crossings == kTableCrossings) {
                expected_crossings = 0;
                expected_components++;
            }
        }
    };
    int total = 0;
    for (const auto& row : knot_table_counts)
        for (int n : row) total += n;
    // The walk below takes kTableSize steps through the counts, so both must agree or it would
    // leave the table.
    EXPECT_EQ(total, kTableSize);
    std::set<std::string> names;
    for (int i = 1; i <= kTableSize; i++) {
        advance();
        // No table entry has -1 here, so an output the call failed to set shows up as a mismatch.
        int crossings = -1, position = -1, components = -1;
        std::string name;
        ASSERT_TRUE(table_index_to_knot(i, &crossings, &position, &components, &name));
        EXPECT_EQ(components, expected_components) << i;
        EXPECT_EQ(crossings, expected_crossings) << i;
        EXPECT_EQ(position, expected_position) << i;
        names.insert(name);
    }
    // A set drops repeats, so a full-sized set means that no two indices share a name.
    EXPECT_EQ(names.size(), static_cast<size_t>(kTableSize));
    // Every name reads back as its own index, with either separator.
    for (int i = 1; i <= kTableSize; i++) {
        std::string name;
        ASSERT_TRUE(table_index_to_knot(i, nullptr, nullptr, nullptr, &name));
        EXPECT_EQ(table_name_to_index(name.c_str()), i) << name;
        for (char& c : name)
            if (c == '.') c = '_';
        EXPECT_EQ(table_name_to_index(name.c_str()), i) << name;
    }
}

// Index 0 means "not a table name". The refusals cover a missing position, positions below 1 or
// above the group's count, more crossings or components than the table has, trailing characters, a
// fourth number and a number too big for an int.
TEST(KnotTables, TableNamesAndTextsThatAreNone) {
    struct Case {
        const char* text;
        int index;
    } cases[] = {{"0.1", 1}, {"3.1", 2}, {"4.1", 3}, {"4_1", 3}, {"10.165", 250}, {"2.2.1", 252},
                 {"4", 0},   {"4.", 0},  {"4.3", 0}, {"3.0", 0}, {"11.1", 0},    {"2.6.1", 0},
                 {"a.1", 0}, {"4.1x", 0}, {"", 0},   {"4..1", 0}, {"3.1.1.1", 0}, {"99999999999.1", 0}};
    for (const Case& c : cases) EXPECT_EQ(table_name_to_index(c.text), c.index) << c.text;
}

TEST(KnotTables, OutOfRangeIndexPrintsTheRangeLine) {
    CaptureOutput out;
    // The 7 is a marker: a refused index must leave the caller's variable untouched.
    int crossings = 7;
    EXPECT_FALSE(table_index_to_knot(385, &crossings, nullptr, nullptr, nullptr));
    EXPECT_EQ(crossings, 7);
    EXPECT_EQ(out.take(), "index must be in the range from 1 to 384\n");
}

// The range includes both ends, and an entry passes when it shares at least one bit with the mask.
// So ARG_INT | ARG_TEXT accepts all four entries, though none of them carries both bits.
TEST(KnotTables, FlagsAllSet) {
    const unsigned char types[] = {ARG_INT, ARG_REAL | ARG_INT, ARG_TEXT, ARG_INT};
    struct Case {
        int first, last, limit;
        unsigned char mask;
        bool want;
    };
    const Case cases[] = {
        {0, 1, 4, ARG_INT, true},   {0, 2, 4, ARG_INT, false},  {2, 2, 4, ARG_TEXT, true},
        {0, 3, 3, ARG_INT, false},  // last not below the limit
        {3, 2, 4, ARG_TEXT, true},  // empty range
        {3, 2, 2, ARG_TEXT, false}, // the limit comes first
        {1, 1, 4, ARG_REAL, true},  {0, 3, 4, ARG_INT | ARG_TEXT, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flags_all_set(types, c.first, c.last, c.limit, c.mask), c.want) << c.first << ".." << c.last;
}

TEST(KnotTables, RandomBatchEndsWhenEverythingIsTaken) {
    set_seed_raw(12345);
    CaptureOutput out;
    // Room for 384 indices, so the batch's capacity cannot be what ends the 383 draws; 0 asks for
    // any number of components.
    reset_used_table_indices(384);
    std::set<int> drawn;
    for (int i = 0; i < 383; i++) {
        int index = random_table_knot(0);
        ASSERT_GE(index, 1);
        ASSERT_LE(index, 383);  // never the five-component unlink
        EXPECT_TRUE(drawn.insert(index).second) << index << " drawn twice";
    }
    EXPECT_EQ(random_table_knot(0), -1);  // nothing left: it must stop, not draw for ever
    EXPECT_EQ(out.take(), " *** every table entry has been handed out in this batch\n");
}

// Four-component links are indices 379 to 383, so five draws without repeats must return every one
// of them. The fixed seed keeps this repeatable, since such a draw can give up.
TEST(KnotTables, RandomBatchByComponents) {
    set_seed_raw(777);
    CaptureOutput out;
    reset_used_table_indices(10);
    std::set<int> drawn;
    for (int i = 0; i < 5; i++) {
        int index = random_table_knot(4);
        ASSERT_GE(index, 379);
        ASSERT_LE(index, 383);
        drawn.insert(index);
    }
    EXPECT_EQ(drawn.size(), 5u);
    // Empties the capture, so the next comparison sees only what the sixth draw prints.
    out.take();
    EXPECT_EQ(random_table_knot(4), -1);  // all five taken
    EXPECT_EQ(out.take(), " *** Giving up after 1000 trys.\n");
    EXPECT_EQ(random_table_knot(5), -1);  // the five-component unlink is never drawn
}

TEST(KnotTables, BatchCapacity) {
    CaptureOutput out;
    reset_used_table_indices(385);
    EXPECT_EQ(out.take(), " *** Number too large.\n");
    set_seed_raw(99);
    for (int i = 0; i < 30; i++) random_table_knot(0);
    // Thirty draws follow the refused size, yet 25 indices are on record: draws past the 25th do
    // not lengthen the list.
    EXPECT_EQ(used_table_indices().size(), 25u);
}

TEST(KnotTables, BatchScript) {
    // Defaults matter here: a twist set earlier would put an extra line between load and twfix and
    // break the comparison below.
    set_default_parameters();
    set_seed_raw(4242);
    CaptureOutput out;
    random_table_knots_script(28, "ncomp", 2, 3);
    const std::string text = out.take();
    // Each entry: load, twfix, name with three numbers (links of two components), psout, rot unit.
    size_t at = 0;
    for (int i = 0; i < 28; i++) {
        size_t load = text.find("\nload ", at);
        ASSERT_NE(load, std::string::npos) << i;
        size_t eol = text.find('\n', load + 1);
        // "\nload " is six characters long, so the name starts at load + 6. For "7.2.3" the line
        // ends at load + 11, which gives a length of 5.
        std::string name = text.substr(load + 6, eol - load - 6);
        int c, k, p;
        ASSERT_EQ(std::sscanf(name.c_str(), "%d.%d.%d", &c, &k, &p), 3) << name;
        EXPECT_EQ(k, 2) << name;
        // Labels are two characters wide: entries 0 to 25 give " a" to " z", then 26 gives "aa"
        // and 27 gives "ab". With the blank after psout, the first line reads "psout  a".
        std::string label = i < 26 ? std::string(" ") + char('a' + i) : std::string("a") + char('a' + i - 26);
        std::string rest = "twfix\nname " + std::to_string(c) + " 2 " + std::to_string(p) + "\npsout " + label +
                           "\nrot unit\n";
        EXPECT_EQ(text.compare(eol + 1, rest.size(), rest), 0) << text.substr(eol + 1, rest.size());
        // The next search starts at the end of this load line, so it cannot find the same entry
        // again.
        at = eol;
    }
    EXPECT_EQ(text.back(), '\n');
}

TEST(KnotTables, SpecialCollectionWaitsThreeQuartersOfItsSize) {
    ensure_commands();
    WorkingFolder dir;
    // The blank line and the lone "x" must not count as entries; the load message below expects 4.
    dir.write("SpecialCollection.txt", "a.txt\nb.txt\n\nx\nc.txt\nd.txt\n");
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"}) dir.write(f, kSquareKnot);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});  // room for the loads
    // Drops any list kept from an earlier test, so the picks read the one just written; the call
    // at the end does the same for later tests.
    forget_knot_collections();
    params.memolast = 1;
    set_seed_raw(31337);
    CaptureOutput out;
    std::vector<std::string> picks;
    for (int i = 0; i < 40; i++) {
        special_collection_pick();
        // Read straight after each pick, because the next load replaces it.
        picks.push_back(last_loaded_file);
    }
    const std::string text = out.take();
    EXPECT_NE(text.find("4 knots & links loaded from the special collection\n"), std::string::npos) << text;
    // Any four picks in a row must differ, and there are four files, so 40 picks have to show them
    // all.
    std::set<std::string> seen(picks.begin(), picks.end());
    EXPECT_EQ(seen, (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"})) << text;
    // Threshold 3 of 4: a file just shown is not shown again by the next three picks.
    for (size_t i = 0; i < picks.size(); i++)
        for (size_t j = i + 1; j < picks.size() && j <= i + 3; j++) EXPECT_NE(picks[i], picks[j]) << i << " " << j;
    forget_knot_collections();
}

// ".." is refused as a whole path component, even after a subfolder, but allowed inside a name as
// in "a..b.k". Control characters and the empty name are refused too.
TEST(KnotTables, CollectionNamesThatLeaveTheirFolderAreRefused) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"lissa-01.k", true}, {"sub/a.k", true}, {"a..b.k", true}, {"../a.k", false}, {"x/../../a.k", false},
        {"a\x01.k", false},   {"a\tb", false},   {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_collection_name(c.name), c.safe) << c.name;
}

TEST(KnotTables, BatchScriptKeepsATwist) {
    set_default_parameters();
    params.twist = 1.5;
    set_seed_raw(5);
    CaptureOutput out;
    random_table_knots_script(1, "", 0, 1);
    const std::string text = out.take();
    char name[64];
    // The width 63 leaves one byte of the 64 for the terminating zero.
    ASSERT_EQ(std::sscanf(text.c_str(), "\nload %63s\n", name), 1) << text;
    // The twist line must come after load and before twfix, written with six decimals.
    EXPECT_NE(text.find(std::string(name) + "\ntwist = 1.500000\ntwfix\nname "), std::string::npos) << text;
    EXPECT_NE(text.find("psout  a\nrot unit\n\n"), std::string::npos) << text;
    // Keeps the twist of 1.5 from reaching later tests.
    set_default_parameters();
}
