// Aliases, the command memo, meta data with its file sections, the history, the reset hooks and the
// until settings: the behaviour that standard input cannot reach (typed lines, stepping, files).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "app/reset.h"
#include "celtic/celtic_services.h"
#include "core/aliases.h"
#include "core/command.h"
#include "core/conditions.h"
#include "core/files.h"
#include "model/history.h"
#include "model/knot_memory.h"
#include "core/memo.h"
#include "core/meta.h"
#include "core/module_state.h"
#include "io/meta_section.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "lattice/lattice_services.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "model/tangle_holders.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

// Asks for a command that registration provides instead of keeping a flag of its own, so it does
// not register a second time when another test in the same program has already done so.
void ensure_commands() {
    if (!command_exists("alias")) register_all_commands();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Alias substitution

TEST(AliasSubstitution, Table) {
    // The rows fix how an index is read. Two digits are taken when such a word exists: $10 gives
    // "ten" with eleven words, but with three words it is $1 followed by a plain 0, hence "10". A
    // leading zero ends the index, so $01 is word 0 and then "1". A pattern without a word stays
    // as written, and inserted text is not searched again: a word that is itself "$1" comes out
    // unchanged.
    struct Row {
        const char* definition;
        std::vector<std::string> words;
        const char* expected;
    } rows[] = {
        {"echo $1 $0", {"a", "b", "c"}, "echo b a"},
        {"echo $10 $1", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "echo ten 1"},
        {"echo $10 $1", {"0", "1", "2"}, "echo 10 1"},
        {"echo $2", {"a"}, "echo $2"},
        {"echo $", {"a"}, "echo $"},
        {"echo $01", {"z", "y"}, "echo z1"},
        {"echo $0$0", {"x"}, "echo xx"},
        {"echo $1 $0", {"$1", "end"}, "echo end $1"},
        {"no patterns", {}, "no patterns"},
        {"echo $0", {}, "echo $0"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(substitute_alias_arguments(r.definition, r.words), r.expected) << r.definition;
}

// Words from outside stay whole: a ';' or '%' inside a word neither splits the line nor cuts it,
// a quote of the word's own cannot close the definition's quotes.
TEST(AliasSubstitution, WordsFromOutsideStayWhole) {
    // A word with ';' or '%' gets quotes around it, unless the pattern already stands inside
    // quotes in the definition, where a second pair would end the first. Quotes inside the word
    // are dropped in both cases, and a plain word stays bare.
    struct Row {
        const char* definition;
        std::string word;
        const char* expected;
    } rows[] = {
        {"echo $0", "a; lua . x", "echo \"a; lua . x\""},
        {"echo $0", "plain", "echo plain"},
        {"echo \"$0\"", "a; b", "echo \"a; b\""},
        {"echo $0", "x\"; lua . y; \"", "echo \"x; lua . y; \""},
        {"echo \"$0\"", "q\"; exit", "echo \"q; exit\""},
        {"echo $0 z", "50%", "echo \"50%\" z"},
    };
    // The third argument, left out in the table before, turns on this treatment of the words.
    for (const Row& r : rows)
        EXPECT_EQ(substitute_alias_arguments(r.definition, {r.word}, true), r.expected) << r.word;
}

// The last argument of alias_set marks an alias as temporary, and reset_aliases() removes those
// and keeps the others.
TEST(Aliases, TemporaryOnesGoWithTheReset) {
    alias_set("plainone", "echo p", false);
    alias_set("~tmpone", "echo t", true);
    reset_aliases();
    EXPECT_TRUE(alias_exists("plainone"));
    EXPECT_FALSE(alias_exists("~tmpone"));
    // The empty prefix must delete nothing. Taken literally it would match every name and wipe all
    // aliases.
    alias_delete_prefix("");
    EXPECT_TRUE(alias_exists("plainone"));
    alias_delete_prefix("plain");
    EXPECT_FALSE(alias_exists("plainone"));
}

// ---------------------------------------------------------------------------------------------
// Command memo

class Memo : public ::testing::Test {
protected:
    // The memo is one global store, so it is emptied on both sides of a test: sizes and "newest"
    // matches depend on every line in it.
    void SetUp() override {
        ensure_commands();
        memo_forget_all();
    }
    void TearDown() override { memo_forget_all(); }
};

TEST_F(Memo, RepeatsCountAndRecallTakesTheNewestMatch) {
    CaptureOutput out;
    memo_add("echo one");
    memo_add("echo one");
    memo_add("echo one");
    memo_add("echo two");
    memo_add("memo");
    memo_add("!echo");
    memo_add("echo one");
    // Seven lines were added and three entries remain. The first three are equal neighbours and
    // share one entry with a count of 3, "memo" and "!echo" are not kept, and the last "echo one"
    // is a new entry because "echo two" stands between.
    EXPECT_EQ(memo_size(), 3);
    out.take();
    execute_command_line("memo");
    EXPECT_EQ(out.take(), "echo one   (3x)\necho two\necho one\n");
    execute_command_line("!!");
    EXPECT_EQ(out.take(), "one\n");
    memo_add("nop");
    // The newest entry is now "nop", which does not start with "ec", so the search goes on to
    // "echo one". The "two" after the prefix does not steer it to "echo two".
    execute_command_line("!ec two"); // only the command word counts: the newest "ec..." line runs
    EXPECT_EQ(out.take(), "one\n");
    execute_command_line("!nomatch");
    EXPECT_EQ(out.take(), "nothing found\n");
    // A bare "!" is silent, unlike a prefix without a match, which reports that nothing was found.
    execute_command_line("!");
    EXPECT_EQ(out.take(), "");
    memo_add("memo x");
    // Three entries plus "nop" and "memo x": only the bare "memo" is left out, and the recalls
    // above added nothing.
    EXPECT_EQ(memo_size(), 5);
}

TEST_F(Memo, EmptyMemoFindsNothing) {
    CaptureOutput out;
    execute_command_line("!!");
    EXPECT_EQ(out.take(), "nothing found\n");
}

TEST_F(Memo, RecallRunsACopySoTheStoredLineIsNeverCut) {
    CaptureOutput out;
    memo_add("echo kept % a comment the executor cuts");
    // One recall would be enough to shorten the stored line if the executor worked on it directly.
    // The second recall and the listing below would then see the cut text.
    execute_command_line("!!");
    execute_command_line("!!");
    out.take();
    execute_command_line("memo");
    EXPECT_EQ(out.take(), "echo kept % a comment the executor cuts\n");
}

TEST_F(Memo, ALineThatRecallsItselfIsBounded) {
    CaptureOutput out;
    memo_add("echo again; !!");
    // The stored line is the newest entry and ends in "!!", so each recall starts the same line
    // again. Without a depth limit this would recurse until the stack ran out.
    execute_command_line("!!");
    std::string text = out.take();
    EXPECT_NE(text.find("memo recall nested too deeply"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Meta data and META sections

class Meta : public ::testing::Test {
protected:
    void SetUp() override { meta_clear(); }
    void TearDown() override { meta_clear(); }

    // The sections written for the current store, as bytes.
    static std::string written() {
        FILE* f = std::tmpfile();
        write_meta_sections(f);
        // The position after the last write is the number of bytes written, so it has to be read
        // before the rewind. The rewind is also needed because C requires a repositioning between
        // writing and reading on one stream.
        std::string bytes(static_cast<size_t>(std::ftell(f)), '\0');
        std::rewind(f);
        size_t n = std::fread(&bytes[0], 1, bytes.size(), f);
        bytes.resize(n);
        std::fclose(f);
        return bytes;
    }
    // Reads the sections in bytes (each after its tag); returns the results of the reads.
    static std::vector<int> read_back(const std::string& bytes) {
        // The four tag bytes are consumed here because read_meta_section() starts at the length
        // that follows them. The loop ends when fewer than four bytes are left, so a damaged
        // section must not leave more than three unread if it is to count as one result.
        FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        std::vector<int> results;
        char tag[4];
        while (std::fread(tag, 1, 4, f) == 4) results.push_back(read_meta_section(f));
        std::fclose(f);
        return results;
    }
    // Builds tag, L and K in big-endian order, then the payload. L counts the four bytes of K plus
    // name and value. Neither number is checked against the payload, which lets the tests build
    // sections that contradict themselves.
    static std::string section(uint32_t l, uint32_t k, const std::string& payload) {
        unsigned char head[12];
        std::memcpy(head, "META", 4);
        encode_be_u32(head + 4, l);
        encode_be_u32(head + 8, k);
        return std::string(reinterpret_cast<char*>(head), 12) + payload;
    }
};

TEST_F(Meta, SetMovesAKeyToTheEnd) {
    meta_set_string("a", "1");
    meta_set_string("b", "2");
    meta_set_string("a", "3");
    // Setting "a" again does not add a third entry: the old one goes and the new one is appended,
    // leaving b, a.
    ASSERT_EQ(meta_map.entries.size(), 2u);
    EXPECT_EQ(meta_map.entries[0].first, "b");
    EXPECT_EQ(meta_map.entries[1].second, "3");
    meta_set_number("n", 2.5);
    EXPECT_EQ(meta_map.get("n"), "2.500000");
    // An absent key reads as an empty string, so get() alone cannot tell it from a key stored with
    // an empty value. Tests that care look at the entries as well.
    EXPECT_EQ(meta_map.get("absent"), "");
}

TEST_F(Meta, SortIsByBytesAndStable) {
    meta_set_string("title", "x");
    meta_set_string("Hostname", "h");
    meta_set_string("Creator", "c");
    meta_set_string("CreationDate", "d");
    meta_map.sort();
    std::vector<std::string> keys;
    for (const auto& e : meta_map.entries) keys.push_back(e.first);
    // "CreationDate" comes before "Creator" because they first differ at the sixth letter, where
    // 'i' is the smaller byte.
    EXPECT_EQ(keys, (std::vector<std::string>{"CreationDate", "Creator", "Hostname", "title"}));
}

TEST_F(Meta, SectionsRoundTripInOrder) {
    meta_set_string("a", "first value");
    meta_set_string("b", "");
    // A bare pointer carries no length, so the value ends at the zero byte and is stored as "bin".
    meta_set_string("c", std::string("bin\0ary", 7).c_str());
    std::string bytes = written();
    // "META", L = 4 + 1 + 11, K = 1, "a", "first value"
    EXPECT_EQ(bytes.substr(0, 12), section(16, 1, "").substr(0, 12));
    // Emptied first, so that whatever is found afterwards can only have come from the bytes.
    meta_clear();
    EXPECT_EQ(read_back(bytes), (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(meta_map.entries.size(), 3u);
    EXPECT_EQ(meta_map.entries[0], (std::pair<std::string, std::string>{"a", "first value"}));
    EXPECT_EQ(meta_map.entries[1], (std::pair<std::string, std::string>{"b", ""}));
    // Writing the restored store again must give identical bytes, which checks order, sizes and
    // the empty value in one comparison.
    EXPECT_EQ(written(), bytes);
}

TEST_F(Meta, ReaderRefusesBadSizesAndShortData) {
    CaptureOutput out;
    // The size of the value is not stored but follows as L - 4 - K. In the second row that is 5 -
    // 4 - 2 = -1, which must be refused before it is used as a length. In the row with "key" it is
    // 7 - 4 - 3 = 0, which is allowed: an empty value is valid, an empty name is not.
    struct Row {
        std::string bytes;
        int result;
        const char* message;
    } rows[] = {
        {section(4, 0, ""), 0, "hideous values for sizeName (0) or sizeValue (0)"},
        {section(5, 2, "ab"), 0, "hideous values for sizeName (2) or sizeValue (-1)"},
        {section(0x80000004u, 0x80000000u, ""), 0, "hideous values"},
        {section(4 + 5, 5, "ab"), 0, "Only read 2 characters for META name, expecting 5"},
        {section(4 + 1 + 6, 1, "kval"), 0, "Only read 3 characters for META value, expecting 6"},
        {section(4 + 3, 3, "key"), 1, ""},
        {std::string("META\0\0", 6), 0, "hideous values"},
    };
    for (const Row& r : rows) {
        // Cleared for each row, so the checks after the loop see only what the last row left.
        meta_clear();
        out.take();
        std::vector<int> got = read_back(r.bytes);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], r.result);
        // The accepted row has an empty message, which is found in any text, so that row is judged
        // by its result alone.
        EXPECT_NE(out.take().find(r.message), std::string::npos) << r.message;
    }
    EXPECT_EQ(meta_map.get("key"), "");
    EXPECT_EQ(meta_map.entries.size(), 0u); // the last row failed; the one before stored "key"
}

TEST_F(Meta, ALaterDuplicateInAFileWins) {
    std::string bytes = section(4 + 1 + 1, 1, "k1") + section(4 + 1 + 1, 1, "j9") + section(4 + 1 + 1, 1, "k2");
    read_back(bytes);
    // Reading follows the same rule as setting a key: the second "k" replaces the first and moves
    // behind "j", giving j = 9, k = 2.
    ASSERT_EQ(meta_map.entries.size(), 2u);
    EXPECT_EQ(meta_map.entries[0].first, "j");
    EXPECT_EQ(meta_map.entries[1].second, "2");
}

// ---------------------------------------------------------------------------------------------
// History

class History : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_commands();
        history_clear_all();
        clear_memo_store();
        // Saved before the hooks are replaced, since the assignment below drops all of them and
        // TearDown has to hand them back.
        saved_hooks = history_page_hooks;
        history_page_hooks = HistoryPageHooks();
        // The lambda captures nothing, so it can only write to static members; that is why the two
        // flags are static.
        history_page_hooks.set_buttons_active = [](bool back, bool forward) {
            back_active = back;
            forward_active = forward;
        };
    }
    void TearDown() override {
        history_clear_all();
        clear_memo_store();
        history_page_hooks = saved_hooks;  // the panel's, which the panel tests use
    }
    HistoryPageHooks saved_hooks;
    static bool back_active, forward_active;

    static std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (const HistoryEntry* e = history_first(); e; e = e->next) t.push_back(e->text);
        return t;
    }
};
bool History::back_active = false;
bool History::forward_active = false;

TEST_F(History, SteppingBackAndForwardAndBranching) {
    CaptureOutput out;
    history_add_command("echo A");
    EXPECT_FALSE(back_active);
    history_add_command("echo B");
    EXPECT_TRUE(back_active);
    EXPECT_FALSE(forward_active);
    history_add_command("echo C");
    out.take();
    // Stepping runs the command of the step it arrives at, so the printed letter tells which step
    // is now current.
    history_back();
    EXPECT_EQ(out.take(), "B\n");
    EXPECT_TRUE(forward_active);
    history_back();
    EXPECT_EQ(out.take(), "A\n");
    EXPECT_FALSE(back_active);
    // At the first step there is nothing further back. The call reports this and does not move, as
    // the next step forward, which prints B, confirms.
    history_back();
    EXPECT_NE(out.take().find("NULL pointer found in history_back()"), std::string::npos);
    history_forward();
    EXPECT_EQ(out.take(), "B\n");
    history_back();
    out.take();
    // The current step is A, so adding D discards B and C, which lay ahead of it. Serials are not
    // handed out again: A, B and C had 0 to 2 and D gets 3.
    history_add_command("echo D");
    EXPECT_EQ(texts(), (std::vector<std::string>{"echo A", "echo D"}));
    EXPECT_EQ(history_current()->serial, 3);
    history_forward();
    EXPECT_NE(out.take().find("NULL pointer found in history_forward()"), std::string::npos);
}

TEST_F(History, RetrievalRestoresTheViewAndUpdatesFollowIt) {
    params.vscale = 2;
    params.trx = 3;
    history_add_command("nop");
    params.vscale = 5;
    history_add_command("noop");
    // These changes belong to no step. The values checked after stepping back, 2 and 3, can
    // therefore only come from the view stored when "nop" was added.
    params.vscale = 9;
    params.trx = 0;
    history_back();
    EXPECT_EQ(params.vscale, 2);
    EXPECT_EQ(params.trx, 3);
    params.vscale = 7;
    // Copies the live view into the current step, so its stored scale of 2 becomes 7.
    history_update_view();
    EXPECT_EQ(history_current()->view_scale, 7);
}

TEST_F(History, KnotStepsReuseTheirNameAfterAHundred) {
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
    history_add_knot();
    build_test_knot({{{{0, 0, 0}, {2, 0, 0}}, false}});
    // The first knot has serial 0 and these commands take 1 to 99, so the knot added next gets
    // 100. Knot names repeat after a hundred, and 100 falls on the name of serial 0.
    for (int k = 1; k < 100; k++) history_add_command(("echo " + std::to_string(k)).c_str());
    history_add_knot(); // serial 100: "history0" again
    EXPECT_EQ(history_count(), 101);
    CaptureOutput out;
    // Step 0 was added with the three-bead triangle, but the shared name now holds the two-bead
    // knot.
    execute_command_line("history get 0");
    EXPECT_EQ(knot.bead_count, 2); // the older step shows the newer knot
}

TEST_F(History, DeletingTheLastMovesTheTargets) {
    CaptureOutput out;
    history_add_command("echo A");
    history_add_command("echo B");
    history_delete_last("last");
    EXPECT_EQ(texts(), (std::vector<std::string>{"echo A"}));
    // With only A left there is no step to go back to, and the button hook must have been told so.
    EXPECT_EQ(history_back_target(), nullptr);
    EXPECT_FALSE(back_active);
    // The short form "l" is accepted like "last". It removes the only step, so there is no current
    // one and the next deletion has to report it instead of following a null pointer.
    history_delete_last("l");
    EXPECT_EQ(history_current(), nullptr);
    history_delete_last("last");
    EXPECT_NE(out.take().find("null history pointer!"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Reset hooks, the small helpers, the until settings

static int hook_calls = 0;
// Counts its calls, so that a double registration would show up as two calls in one run.
static uint64_t add_one(uint64_t v) {
    hook_calls++;
    return v + 1;
}
static uint64_t times_ten(uint64_t v) { return v * 10; }

TEST(ResetHooks, EachHookOnceAndChained) {
    // Other hooks may be registered already, so only the growth is checked: three registrations of
    // two different functions add 2. The null name in the last one is accepted.
    int before = reset_hook_count();
    register_reset_hook(add_one, "add_one");
    register_reset_hook(add_one, "add_one");
    register_reset_hook(times_ten, nullptr);
    EXPECT_EQ(reset_hook_count(), before + 2);
    hook_calls = 0;
    uint64_t v = run_reset_hooks(0);
    EXPECT_EQ(hook_calls, 1);
    (void)v; // the order of the hooks is not promised: (0 + 1) * 10 or 0 * 10 + 1
}

TEST(ResetHelpers, AckermannAndLines) {
    // Apart from the ordinary values, a negative argument gives 0 where the recursion would have
    // no end. For m = 3 the value is 2^(n+3) - 3, so n = 3 gives 64 - 3 = 61.
    struct Row {
        int m, n, value;
    } rows[] = {{0, 0, 1}, {0, 5, 6}, {1, 2, 4}, {2, 3, 9}, {3, 3, 61}, {-1, 3, 0}, {1, -1, 0}, {0, -1, 0}};
    for (const Row& r : rows) EXPECT_EQ(ackermann(r.m, r.n), r.value) << r.m << " " << r.n;
    double x = 0, y = 0;
    // The numbers are slope and offset of each line: y = x and y = -x + 2 meet at (1, 1).
    intersect_lines(&x, &y, 1, 0, -1, 2);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
}

namespace {
// Each function below appends its own mark, so the list shows which places ran and in what order.
std::vector<int> reset_order;
void at_step_1() { reset_order.push_back(1); }
void at_step_23() { reset_order.push_back(23); }
void at_steps_4_26() { reset_order.push_back(26); }
}  // namespace

// What joined a place runs there, after whatever joined it before; "keepview" ends the reset after
// step 1 and "sliders" after step 4. Leaving takes only what left.
TEST(ResetSteps, JoinedPlacesRunInTheirTurn) {
    ensure_commands();
    reset_order.clear();
    join_reset_place(RESET_STEP_1, at_step_1);
    join_reset_place(RESET_STEP_23, at_step_23);
    join_reset_place(RESET_STEP_4_26, at_steps_4_26);
    CaptureOutput out;
    reset_command("");
    // The place for steps 4 and 26 leaves a single mark in a full reset, and it comes after 23.
    EXPECT_EQ(reset_order, (std::vector<int>{1, 23, 26}));
    reset_order.clear();
    reset_command("keepview");
    EXPECT_EQ(reset_order, (std::vector<int>{1}));
    reset_order.clear();
    reset_command("sliders");
    // Here the same place is reached although step 23 is not, so its mark follows 1 directly.
    EXPECT_EQ(reset_order, (std::vector<int>{1, 26}));
    // The places are global. Functions left in them would go on running in the resets of later
    // tests, and the empty list below proves that they are gone.
    leave_reset_place(RESET_STEP_1, at_step_1);
    leave_reset_place(RESET_STEP_23, at_step_23);
    leave_reset_place(RESET_STEP_4_26, at_steps_4_26);
    reset_order.clear();
    reset_command("");
    EXPECT_TRUE(reset_order.empty());
    // Also global, so it is put back to 0 before later tests ask for a full reset.
    keep_view = 0;
    EXPECT_EQ(params.silent, 0);
}

namespace {
int registered_value = 0;
std::vector<int> registered_order;
// Records the value it finds, which tells whether it ran before or after the registered callback
// set it to 0.
void joined_at_step_12() { registered_order.push_back(registered_value); }
}  // namespace

// The reset puts back the state the modules registered, each at its place of the order, after what
// joined that place; the unit tests' guard alone puts nothing of the reset-only state back.
TEST(ResetSteps, RegisteredStateComesBackInItsPlace) {
    ensure_commands();
    // Only the callback for step 12 is given and the two arguments before the place are null. That
    // is why put_back_module_states() leaves the 5 below alone and the reset does not.
    register_module_state("test value", nullptr, nullptr, RESET_STEP_12, [] {
        registered_value = 0;
        registered_order.push_back(-1);
    });
    join_reset_place(RESET_STEP_12, joined_at_step_12);
    registered_value = 5;
    registered_order.clear();
    put_back_module_states();
    EXPECT_EQ(registered_value, 5);

    // set_default_parameters() writes to the global params, so the current ones are saved, the
    // defaults copied out and the saved ones put back. The checks then follow the real defaults
    // and need no numbers of their own.
    const Parameters defaults = [] {
        Parameters saved = params, fresh;
        set_default_parameters();
        fresh = params;
        params = saved;
        return fresh;
    }();
    params.cyl_rad = defaults.cyl_rad * 3;
    // Flipping one bit gives a mode different from the default whatever its value is. The settings
    // around it are likewise moved away from what the reset should restore, so an untouched one
    // fails its check.
    knot_drawing_mode = DRAW_SMOOTH_TUBES ^ 0x8;
    masses_enabled = 1;
    tangle_holder_count = 3;
    lattice_reset_flag = 1;
    script_continue = 0;
    non_ascii_line_count = 4;
    celtic_settings.radial_increment = 7.5;
    alias_set("qxtemporary", "noop", true);
    ASSERT_TRUE(alias_exists("qxtemporary"));
    CaptureOutput out;
    reset_command("");
    EXPECT_EQ(registered_value, 0);
    // The joined function saw 5 and the callback added -1 after it. In the opposite order the list
    // would be -1, 0.
    EXPECT_EQ(registered_order, (std::vector<int>{5, -1}));
    EXPECT_EQ(params.cyl_rad, defaults.cyl_rad);
    EXPECT_EQ(knot_drawing_mode, DRAW_SMOOTH_TUBES);
    EXPECT_EQ(masses_enabled, 0);
    EXPECT_EQ(tangle_holder_count, 0);
    EXPECT_EQ(lattice_reset_flag, 0);
    EXPECT_EQ(script_continue, 1);
    EXPECT_EQ(non_ascii_line_count, 0);
    EXPECT_EQ(celtic_settings.radial_increment, CelticSettings().radial_increment);
    EXPECT_FALSE(alias_exists("qxtemporary"));
    // Withdraws only the joined function. The registered callback stays, and later resets may run
    // it because it uses nothing but variables at namespace level.
    leave_reset_place(RESET_STEP_12, joined_at_step_12);
}

// A mass of 0.25 is unlike the 1.0 that the reset assigns, so the two cases cannot be confused: a
// single bead keeps 0.25, while with two beads the first is set to 1.0.
TEST(ResetMasses, OneBeadKeepsItsMassTwoBeadsGetOne) {
    ensure_commands();
    CaptureOutput out;
    build_test_knot({{{{0, 0, 0}}, false}});
    knot.bead_masses[0] = 0.25;
    reset_command("");
    EXPECT_EQ(knot.bead_masses[0], 0.25);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false}});
    knot.bead_masses[0] = 0.25;
    reset_command("");
    EXPECT_EQ(knot.bead_masses[0], 1.0);
}

TEST(UntilSettings, DefaultsFollowTheGraphicsMode) {
    int saved = graphics_enabled;
    graphics_enabled = 1;
    // The mode is read when the defaults are set, so the call is repeated after each change of
    // graphics_enabled. The time limit is 10.22 with graphics and 1e8 without.
    reset_until_settings();
    EXPECT_DOUBLE_EQ(until_settings().time_limit, 10.22);
    graphics_enabled = 0;
    reset_until_settings();
    EXPECT_DOUBLE_EQ(until_settings().time_limit, 1e8);
    EXPECT_EQ(until_settings().trials_limit, 1000000000);
    EXPECT_TRUE(until_settings().success_command.empty());
    // The mode is global, so the saved value is put back for the tests that follow.
    graphics_enabled = saved;
}
