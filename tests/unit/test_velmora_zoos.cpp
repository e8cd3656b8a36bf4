// The Velmora zoos: the tangle-zoo sequence, the Conway fraction tables and their refusals, the
// little-endian fraction-pair files, and the zoo modes' cells, pages and clicks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "velmora/conway_fractions.h"
#include "velmora/tangle_zoo.h"
#include "velmora/velmora_state.h"
#include "tests/scratch_folder.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Every composition accounts for four neighbours, p/q, -p/q, q/p and -q/p. From index 16 the
// compositions (4), (3,1), (2,2) and (2,1,1) give 4/1, 4/3, 5/2 and 5/3. The last part is
// outermost in the continued fraction: (2,1,1) is 1 + 1/(1 + 1/2) = 5/3. Rows that start inside a
// group, such as index 5 at -2/1, check that a list need not begin on a group boundary.
TEST(TangleZooSequence, MembersFromAStart) {
    struct Row {
        int n, index;
        Pairs want;
    } rows[] = {
        {5, 0, {{0, 1}, {1, 0}, {1, 1}, {-1, 1}, {2, 1}}},
        {3, 5, {{-2, 1}, {1, 2}, {-1, 2}}},
        {4, 1, {{1, 0}, {1, 1}, {-1, 1}, {2, 1}}},
        {2, 16, {{4, 1}, {-4, 1}}},
        {16, 16, {{4, 1}, {-4, 1}, {1, 4}, {-1, 4}, {4, 3}, {-4, 3}, {3, 4}, {-3, 4},
                  {5, 2}, {-5, 2}, {2, 5}, {-2, 5}, {5, 3}, {-5, 3}, {3, 5}, {-3, 5}}},
    };
    for (const Row& r : rows) {
        bool ok = false;
        EXPECT_EQ(tzoo_fraction_list(r.n, r.index, ok), r.want) << r.n << " from " << r.index;
        EXPECT_TRUE(ok);
    }
}

TEST(TangleZooSequence, RefusesBadArguments) {
    // The flag starts true, so finding it false proves that the refusal wrote it. 103 is one more
    // than the 102 fractions that the next test obtains in a single call.
    for (auto [n, index] : {std::pair{0, 0}, {103, 0}, {5, -1}}) {
        bool ok = true;
        EXPECT_TRUE(tzoo_fraction_list(n, index, ok).empty());
        EXPECT_FALSE(ok);
        EXPECT_EQ(tzoo_error_message(), "invalid arguments");
    }
}

// Block k (from k = 2) starts at index 2^k with k/1; its second composition (k-1, 1) gives
// k/(k-1). Far starts are reached by skipping, and every page is a slice of the whole sequence.
TEST(TangleZooSequence, BlocksAndPagesAgree) {
    bool ok = false;
    Pairs all = tzoo_fraction_list(102, 0, ok);
    ASSERT_EQ(all.size(), 102u);
    EXPECT_EQ(all[64], std::make_pair(6, 1));
    // The starts fall on both sides of block boundaries: the page from 7 runs over the starts of
    // blocks 3 and 4 at 8 and 16, and 63 and 64 are the last index of block 5 and the first of
    // block 6. The minimum keeps each slice inside the 102 entries; from 90 exactly 12 remain.
    for (int index : {0, 7, 25, 50, 63, 64, 90}) {
        int n = std::min(12, 102 - index);
        Pairs page = tzoo_fraction_list(n, index, ok);
        EXPECT_EQ(page, Pairs(all.begin() + index, all.begin() + index + n)) << index;
    }
    // 1 << 30 still fits an int. Entries 0 to 3 are the four forms of k/1, so the second
    // composition first shows at entry 4: for k = 8 that is index 260 with 8/7.
    for (int k : {8, 20, 30}) {
        Pairs page = tzoo_fraction_list(5, 1 << k, ok);
        ASSERT_EQ(page.size(), 5u);
        EXPECT_EQ(page[0], std::make_pair(k, 1));
        EXPECT_EQ(page[4], std::make_pair(k, k - 1));
    }
    // Larger first parts come first, and the rule repeats within the remainder. There are 2^(4-1)
    // = 8 compositions, but the four that begin with 1 contribute nothing to the fractions checked
    // above from index 16.
    EXPECT_EQ(compositions_of(4), (std::vector<std::vector<int>>{{4}, {3, 1}, {2, 2}, {2, 1, 1}, {1, 3}, {1, 2, 1}, {1, 1, 2}, {1, 1, 1, 1}}));
}

// A scratch folder tried before the search lists, holding the tables and pair files of a case.
struct ZooFiles : ::testing::Test {
    VelmoraState saved;
    std::string dir, saved_temp;
    int saved_graphics = graphics_enabled;
    VelmoraZooHooks hooks;
    // Static, so that the lambdas installed as hooks can write them without capturing the fixture.
    // They outlive a single case, which is why SetUp sets them again.
    static int shown_first, show_calls;
    static bool buttons_shown;
    void SetUp() override {
        if (!command_exists("tsolver")) register_all_commands();
        saved = velmora_state;
        // A table that has been read is kept, so both must be blank here or a case would see the
        // entries of an earlier one instead of its own file.
        velmora_state.conway_tables[0] = velmora_state.conway_tables[1] = ConwayFractionTable{};
        velmora_state.conway_index = 0;
        velmora_state.legacy = 0;
        graphics_enabled = 0;
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 1022) allocate_components(1022, 1);
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than a literal.
        std::string templ_pattern = scratch_base() + "/qxzooXXXXXX";
        char* templ = &templ_pattern[0];
        dir = mkdtemp(templ);
        saved_temp = temporary_location;
        temporary_location = dir;
        shown_first = -1, show_calls = 0, buttons_shown = false;
        hooks.show_zoo = [](int first, int, int, int) { shown_first = first, show_calls++; };
        hooks.distance_buttons_exist = [] { return true; };
        hooks.show_distance_buttons = [](bool on) { buttons_shown = on; };
        install_velmora_zoo_hooks(hooks);
    }
    void TearDown() override {
        velmora_state = saved;
        temporary_location = saved_temp;
        graphics_enabled = saved_graphics;
        // The hooks go back to default-constructed ones, not to whatever was installed before
        // SetUp.
        install_velmora_zoo_hooks(VelmoraZooHooks{});
        std::string rm = "rm -rf '" + dir + "'";
        if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    std::string path(const std::string& name) { return dir + "/" + name; }
};
int ZooFiles::shown_first = -1, ZooFiles::show_calls = 0;
bool ZooFiles::buttons_shown = false;

TEST_F(ZooFiles, TableNamesAndMirrorMarks) {
    // The first line gives the number of entries, then each line holds a name, p and q. Either a
    // leading * or a ^ inside the name marks a mirror image; the mark is dropped from the name and
    // a * is appended for display, so 5^_1 is shown as 5_1*.
    write("ConwayFractions.txt", "3\n*3_1 3 1\n4_1 5 2\n5^_1 5 1\n");
    EXPECT_EQ(read_conway_fraction_table(), 3);
    const ConwayFraction& e = velmora_state.conway_tables[0].entries[0];
    EXPECT_EQ(e.name, "3_1");
    EXPECT_EQ(e.display_name, "3_1*");
    EXPECT_EQ(e.mirrored, 1);
    EXPECT_EQ(fraction_name(5, 1), "5_1*");
    EXPECT_EQ(fraction_name(5, 2), "4_1");
    EXPECT_EQ(fraction_name(4, 3), "");
    EXPECT_EQ(read_conway_fraction_table(), 3);  // kept, not read again
}

TEST_F(ZooFiles, RefusedTablesStayEmpty) {
    // Line numbers in the messages include the count line, so the second entry is line #3. The
    // fifth row promises three entries but has one: line #3 is then the first missing line, and it
    // gets the same message as a malformed one.
    struct Row {
        const char* text;
        const char* message;
    } rows[] = {
        {"10221\n3_1 3 1\n", "Strange value of `10221' found for number of fractions."},
        {"0\n", "Strange value of `0' found for number of fractions."},
        {"-4\n", "Strange value of `-4' found for number of fractions."},
        {"2\n3_1 3 1\n4_1 5\n", "line #3 contains anomolous information of a disturbing sort!"},
        {"3\n3_1 3 1\n", "line #3 contains anomolous information of a disturbing sort!"},
        {"2\n3_1 3 1\n4_1 5 2                                                                                                    x\n",
         "line #3 is longer than 101 characters."},
    };
    for (const Row& r : rows) {
        velmora_state.conway_tables[0] = ConwayFractionTable{};
        write("ConwayFractions.txt", r.text);
        CaptureOutput out;
        EXPECT_EQ(read_conway_fraction_table(), 0) << r.text;
        EXPECT_NE(out.take().find(r.message), std::string::npos) << r.text;
        EXPECT_EQ(velmora_state.conway_tables[0].count, 0);
        EXPECT_EQ(fraction_name(3, 1), "");
    }
}

TEST_F(ZooFiles, PairFilesAreLittleEndian) {
    Pairs pairs = {{3, 1}, {-5, 2}, {0x01020304, -1}};
    ASSERT_TRUE(write_fraction_pair_file(path("p.bin").c_str(), pairs));
    std::ifstream in(path("p.bin"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three pairs of two 4-byte integers make 24 bytes, with no header.
    ASSERT_EQ(bytes.size(), 24u);
    // The explicit length is needed because the expected bytes contain zeros, which would
    // otherwise end the string early. In the later checks -5 is 0xfffffffb, stored as fb ff ff ff,
    // and 0x01020304 has four different bytes, so a wrong order cannot pass.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\xfb\xff\xff\xff", 4));
    EXPECT_EQ(bytes.substr(16, 8), std::string("\x04\x03\x02\x01\xff\xff\xff\xff", 8));
    FractionList list;
    CaptureOutput out;
    tsolver_read_fractions(path("p.bin").c_str(), 3, &list);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first, (std::vector<int>{3, -5, 0x01020304}));
    EXPECT_EQ(list.second, (std::vector<int>{1, 2, -1}));
    // The list still holds three fractions from the good read, so an empty result shows that a
    // refusal also clears old contents. Four pairs would need 32 bytes where the file has 24, and
    // 1 << 30 pairs would need 2^33 bytes, more than a 32-bit size can hold.
    for (int n : {4, -1, 1 << 30}) {
        tsolver_read_fractions(path("p.bin").c_str(), n, &list);
        EXPECT_EQ(list.count, 0) << n;
        EXPECT_TRUE(list.first.empty());
    }
    EXPECT_NE(out.take().find("cannot come from"), std::string::npos);
    // This overload takes the pairs from memory instead of a file, and reports a count that
    // differs from the number expected.
    tsolver_read_fractions(pairs, 2, &list);
    EXPECT_NE(out.take().find("number expected (2) != number found (3)"), std::string::npos);
}

TEST_F(ZooFiles, TableZooCellsPagesAndClicks) {
    std::string text = "7\n";
    for (int k = 0; k < 7; ++k) text += "k" + std::to_string(k) + " " + std::to_string(2 * k + 3) + " 1\n";
    write("ConwayFractions.txt", text);
    CaptureOutput out;
    velmora_state.cat_rat = 2;
    velmora_load_zoo(1);
    EXPECT_EQ(show_calls, 1);
    EXPECT_EQ(shown_first, 1);
    // Cell numbers count from 1 and wrap round the table: with 7 entries, cell 9 is offset 8 mod 7
    // = 1, which is k1 with 5/1. The label shows that offset. The numerator 5 is odd, so the
    // closure is a single component.
    build_knot_from_conway_fraction(9, 0);
    EXPECT_EQ(zoo_cell_label(), "1: k1   5/1\n");
    EXPECT_EQ(knot.component_count, 1) << out.take();
    // With 1 as the second argument the click hands over the fraction in Z and V; cell 3 is k2,
    // 7/1.
    build_knot_from_conway_fraction(3, 1);
    EXPECT_EQ(velmora_state.Z, 7);
    EXPECT_EQ(velmora_state.V, 1);
    // 30 entries, size 5: the start goes to min(25, 30 - 25) = 5 and stays there.
    velmora_state.conway_tables[0] = ConwayFractionTable{};
    text = "30\n";
    for (int k = 0; k < 30; ++k) text += "e" + std::to_string(k) + " " + std::to_string(2 * k + 1) + " 1\n";
    write("ConwayFractions.txt", text);
    velmora_load_zoo(0);
    page_zoo(1);
    EXPECT_EQ(velmora_state.zoo_page_start[0], 5);
    page_zoo(1);
    EXPECT_EQ(velmora_state.zoo_page_start[0], 5);
    // Page starts count from 0 but the cells shown count from 1, so start 5 shows cell 6 first.
    // Paging back from 5 stops at 0 instead of going negative.
    EXPECT_EQ(shown_first, 6);
    page_zoo(0);
    EXPECT_EQ(velmora_state.zoo_page_start[0], 0);
    // The kind counts from 1 and the table index from 0.
    velmora_state.zoo_kind = 2;
    set_zoo_kind();
    EXPECT_EQ(velmora_state.conway_index, 1);
}

TEST_F(ZooFiles, TangleZooPagesAskTheEnumeration) {
    CaptureOutput out;
    velmora_load_zoo(2);
    EXPECT_EQ(shown_first, 1);
    // No table length limits these pages: two steps of 25 reach index 50, which is shown as cell
    // 51.
    page_zoo(1);
    page_zoo(1);
    ASSERT_TRUE(velmora_state.tangle_zoo_1);
    EXPECT_EQ(velmora_state.tangle_zoo_1->index, 50);
    EXPECT_EQ(shown_first, 51);
    bool ok = false;
    Pairs want = tzoo_fraction_list(25, 50, ok);
    // Cell 53 is index 52, the third fraction of the page that starts at 50, hence want[2].
    build_tangle_zoo_knot(53, 0);
    EXPECT_EQ(zoo_cell_label(), format_to_string("53:  %d/%d", want[2].first, want[2].second));
    build_tangle_zoo_knot(51, 1);
    EXPECT_EQ(velmora_state.f1, want[0].first);
    EXPECT_EQ(velmora_state.g1, want[0].second);
    build_tangle_zoo_knot(50, 0);  // before the page
    EXPECT_EQ(zoo_cell_label(), "---");
    EXPECT_NE(out.take().find("index out of bounds."), std::string::npos);
}

TEST_F(ZooFiles, DistanceListFromItsFileAndStepping) {
    ASSERT_TRUE(write_fraction_pair_file(path("d.bin").c_str(), {{5, 1}, {7, 3}, {9, 2}}));
    CaptureOutput out;
    execute_command_line(("tsolver distances " + path("d.bin") + " 3").c_str());
    ASSERT_TRUE(velmora_state.distance_list);
    EXPECT_EQ(velmora_state.distance_list->count, 3);
    // In this mode the cell is taken from the distance list, so cell 1 is 5/1, the first pair of
    // the file.
    velmora_state.zoo_mode = 4;
    build_tangle_zoo_knot(1, 0);
    velmora_state.zoo_mode = 2;  // a tangle zoo opened since: the steps still go through this list
    EXPECT_TRUE(buttons_shown);
    EXPECT_EQ(zoo_cell_label(), "1:  5/1");
    step_distance_one_zoo(-1);  // from the first back round to the last
    EXPECT_EQ(velmora_state.Z, 9);
    EXPECT_EQ(velmora_state.V, 2);
    step_distance_one_zoo(1);
    EXPECT_EQ(velmora_state.Z, 5);
    // The file holds three pairs, so asking for five is refused. The list object stays but is
    // emptied, and stepping must then report the size, since there is no entry to wrap round to.
    execute_command_line(("tsolver distances " + path("d.bin") + " 5").c_str());
    EXPECT_EQ(velmora_state.distance_list->count, 0);
    step_distance_one_zoo(1);
    EXPECT_NE(out.take().find("Absurd size for distance 1 zoo!"), std::string::npos);
}

// A marked entry says its file shows the mirror image of p/q; without the file the cell is N(p/q)
// itself and must not be reflected.
TEST_F(ZooFiles, MarkedEntryWithoutAFileIsNotReflected) {
    write("ConwayFractions.txt", "1\n*no_such_knot_file 3 2\n");
    CaptureOutput out;
    ASSERT_EQ(read_conway_fraction_table(), 1);
    velmora_state.zoo_mode = 0;
    auto cell = [](int cat_rat) {
        velmora_state.cat_rat = cat_rat;
        // Removes the beads of the previous cell, so that the coordinates collected below belong
        // to this one alone.
        execute_command_line("delete all");
        build_knot_from_conway_fraction(1, 0);
        std::vector<double> xyz;
        for (int b = 0; b < knot.bead_count; ++b)
            for (int k = 0; k < 3; ++k) xyz.push_back(knot.bead_positions[b][k]);
        return xyz;
    };
    std::vector<double> cat = cell(1), rat = cell(2);
    // Without this check two cells that built nothing would compare equal. The comparison after it
    // is exact, so a reflection applied under just one of the settings would show.
    ASSERT_FALSE(rat.empty());
    EXPECT_EQ(cat, rat);
}

// Legacy mode asks the outside QX-cons-tzoo, which hands the same page back through a pair file.
TEST_F(ZooFiles, LegacyTangleZooComesFromTheConstructor) {
    add_search_dirs(QX_HELPER_DIR, "x");
    velmora_state.legacy = 1;
    FractionList list;
    // The list carries the request as well as the answer: the start index goes in here, and the
    // count and fractions come back in the same object.
    list.indexed = 1;
    list.index = 40;
    CaptureOutput out;
    ASSERT_TRUE(build_tangle_zoo(&list, 9));
    std::string text = out.take();
    EXPECT_NE(text.find(">>> using old method tzoo: construct tzoo 9 40"), std::string::npos);
    EXPECT_NE(text.find("9 fractions read (old method)"), std::string::npos) << text;
    bool ok = false;
    Pairs want = tzoo_fraction_list(9, 40, ok);
    ASSERT_EQ(list.count, 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(std::make_pair(list.first[size_t(k)], list.second[size_t(k)]), want[size_t(k)]);
    EXPECT_EQ(velmora_state.current_tangle_zoo, &list);
    // The state points at the local list, which is gone before TearDown restores the saved state.
    velmora_state.current_tangle_zoo = nullptr;
}

TEST_F(ZooFiles, NoZooWithoutTheDistanceButtons) {
    // Default hooks replace the ones from SetUp, so nothing answers that the distance buttons
    // exist, and loading ends with a message.
    install_velmora_zoo_hooks(VelmoraZooHooks{});
    CaptureOutput out;
    velmora_load_zoo(2);
    EXPECT_NE(out.take().find("something is wrong!"), std::string::npos);
    EXPECT_EQ(show_calls, 0);
}

}  // namespace
