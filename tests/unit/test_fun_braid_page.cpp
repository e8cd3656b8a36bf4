// The Braids page through its callbacks, the Fun scenes with a fixed seed, and the 6/49 oracle with
// a logging MIDI sink and a recording speech double.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/sound_signals.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "output_capture.h"
#include "ui/pages/braid_page.h"
#include "ui/views/fun_scenes.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_objects.h"

namespace {

// Each entry packs note and velocity into one int, note * 1000 + velocity, so a whole sequence can
// be compared as one vector; note 30 at velocity 127 is stored as 30127.
std::vector<int> notes;
std::vector<std::string> spoken;
int midi_opens = 0, midi_closes = 0;

void log_note(int note, int velocity) { notes.push_back(note * 1000 + velocity); }
void log_open() { midi_opens++; }
void log_close() { midi_closes++; }
void record_speech(const char* text) { spoken.emplace_back(text); }

// Every test starts from default parameters, an empty knot, a fresh braid page and Fun state, and
// sound callbacks that write to the globals above. Those callbacks are plain functions, so what
// they record has to live outside the fixture and be cleared in SetUp.
class FunAndBraids : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered commands outlive a single test, so the table is filled only when a probe for
        // one of them fails.
        if (!command_exists("Fun")) register_all_commands();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        discard_all_panel_objects();
        reset_braid_page();
        reset_fun_scenes();
        notes.clear();
        spoken.clear();
        midi_opens = midi_closes = 0;
        saved_sound = sound_signals;
        // Starting from a blank SoundSignals drops whatever callbacks were installed before; only
        // the four set below are replaced by recorders.
        sound_signals = SoundSignals();
        sound_signals.open_notes = log_open;
        sound_signals.close_notes = log_close;
        sound_signals.note = log_note;
        sound_signals.say_text = record_speech;
        // The arrays are only ever enlarged, and stay enlarged for later tests. The lottery scene
        // alone needs 49 components, which the 60 asked for here covers.
        if (knot.bead_capacity < 12000) allocate_beads(12000, 1);
        if (knot.component_capacity < 60) allocate_components(60, 1);
        execute_command_line("delete all");
        // Some of Fun's effects end by restoring the saved drawing parameters: saved here, without
        // variable cylinders, so what an earlier test saved does not come back.
        params.vcA = 0;
        execute_command_line("parsave");
        // Setting vcA to 0 was meant for the saved copy only, so the defaults are put back before
        // the test body runs.
        set_default_parameters();
    }
    void TearDown() override {
        sound_signals = saved_sound;
        // A scene may leave its idle callback installed, as the lottery does with oracle_draw
        // until a pick; it must not run on into the next test.
        idleFunc(nullptr);
        discard_all_panel_objects();
        graphics_enabled = saved_graphics;
        set_default_parameters();
    }
    int saved_graphics = 0;
    SoundSignals saved_sound;
};

// ---- Braids page ----

TEST_F(FunAndBraids, BraidPageInitialisesOnceAndGrowsStringsToTheLargestGenerator) {
    add_braids_panel(0x80000, 74);
    CaptureOutput out;
    braid_page_letter('a');
    EXPECT_NE(out.take().find("\nBraiding initialized.\n\n"), std::string::npos);
    // Generator number n crosses strings n and n + 1, so 'c', the third, forces a fourth string.
    // The page's word is padded with '0' up to its column count, which is why two letters still
    // read back as ten characters. take() also empties the capture, so the next check sees only
    // the output of this second letter.
    braid_page_letter('c');
    EXPECT_EQ(out.take().find("Braiding initialized"), std::string::npos);
    EXPECT_EQ(braid_page.strings, 4);  // 'c' needs four strings
    EXPECT_EQ(braid_page.length, 2);
    EXPECT_EQ(std::string(braid_page.word), "ac00000000");
    // One open strand per string: the knot is the braid's strands.
    EXPECT_EQ(knot.component_count, 4);
}

TEST_F(FunAndBraids, BraidPageColumnsGrowWithTheWordAndStopAt22Letters) {
    // Eleven letters are one more than the ten columns the page starts with, so the last one has
    // to add a column.
    for (int k = 0; k < 11; k++) braid_page_letter(k % 2 ? 'B' : 'a');
    EXPECT_EQ(braid_page.columns, 11);
    // Eleven plus fifteen would be 26 letters; the last four find the word full at 22 and are
    // dropped.
    for (int k = 0; k < 15; k++) braid_page_letter('a');
    EXPECT_EQ(braid_page.length, 22);
    EXPECT_EQ(braid_page.columns, 22);
    EXPECT_EQ(std::strlen(braid_page.word), 22u);
    // Delete removes the last letter; on an empty word it does nothing.
    braid_page_letter(-1);
    EXPECT_EQ(braid_page.length, 21);
    EXPECT_EQ(braid_page.word[21], '0');
    // Only 21 letters are left, so the last nine of these deletes meet an empty word and must not
    // take the length below zero.
    for (int k = 0; k < 30; k++) braid_page_letter(-1);
    EXPECT_EQ(braid_page.length, 0);
}

TEST_F(FunAndBraids, BraidPageFewerStringsEmptyTheLettersThatNeedMore) {
    // The 'c' raises the page to four strings, and the later 'b' and 'B', which need only three,
    // do not lower it again.
    for (char c : std::string("aAcbB")) braid_page_letter(c);
    EXPECT_EQ(braid_page.strings, 4);
    braid_page.strings = 2;
    // Setting the field stands in for moving the slider; the callback then applies it to the word
    // and the knot. On two strings only 'a' and 'A' fit, so 'c', 'b' and 'B' become '0' in place
    // and the surviving letters keep their columns.
    braid_page_sliders_changed();
    EXPECT_EQ(std::string(braid_page.word).substr(0, 5), "aA000");
    EXPECT_EQ(braid_page.strings, 2);
    EXPECT_EQ(knot.component_count, 2);
    // Fewer columns cut the word.
    braid_page.columns = 1;
    braid_page_sliders_changed();
    EXPECT_EQ(braid_page.length, 1);
    EXPECT_EQ(std::string(braid_page.word), "a");
}

TEST_F(FunAndBraids, BraidPageQualityHintAtMostFourTimesAndOnlyForSmoothTubes) {
    // The fixture keeps no copy of the drawing mode, so the test saves it and puts it back itself.
    const int saved_mode = knot_drawing_mode;
    CaptureOutput out;
    braid_page_letter('a');
    knot_drawing_mode = DRAW_CYLINDERS;
    braid_page_quality(0);
    EXPECT_EQ(out.take().find("easier to see"), std::string::npos);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    int hints = 0;
    for (int k = 0; k < 8; k++) {
        // The output is taken after every call, so a hint is counted once, for the call that
        // printed it.
        braid_page_quality(k % 2);
        if (out.take().find("Difference between `cheapo' and `luxo'") != std::string::npos) hints++;
    }
    EXPECT_EQ(hints, 3);  // the count had reached 1 in the cylinder drawing
    knot_drawing_mode = saved_mode;
}

TEST_F(FunAndBraids, BraidPageCloseJoinsOnlyWithFlagZeroAndResetIsDisabled) {
    add_braids_panel(0x80000, 74);
    braid_page_letter('a');
    braid_page_letter('a');
    braid_page_letter('a');
    const std::string word = braid_page.word;
    // With flag 1 the strands stay open: three components, one for each string.
    braid_page_close(1);
    EXPECT_EQ(knot.component_count, 3);
    braid_page_close(0);
    // sigma_1 cubed on three strings closes into a trefoil and a separate unknot.
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_EQ(std::string(braid_page.word), word);
    EXPECT_EQ(braid_page.length, 3);
    int labelled = 0;
    // The panel list also holds objects that are not buttons, so button() is used only after the
    // type has been checked.
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        if (o->type != PANEL_BUTTON) continue;
        labelled++;
        if (o->button()->label == std::string("reset")) EXPECT_EQ(o->enabled, 0);
        else EXPECT_EQ(o->enabled, 1);
    }
    EXPECT_EQ(labelled, 1 + 5 + 22);  // the label is a button without a callback
}

// ---- Fun ----

struct FunLook {
    // The parameters compared between two runs of Fun with the same seed.
    int vcn, nsegments, ncurve;
    double vcA, vcphi, hstart, hincr, saturation, value, cyl_rad;
    // The doubles are compared exactly: two runs from the same seed and start must do identical
    // arithmetic, so a tolerance would only hide a stray source of randomness.
    bool operator==(const FunLook& o) const {
        return vcn == o.vcn && nsegments == o.nsegments && ncurve == o.ncurve && vcA == o.vcA && vcphi == o.vcphi &&
               hstart == o.hstart && hincr == o.hincr && saturation == o.saturation && value == o.value &&
               cyl_rad == o.cyl_rad;
    }
};

FunLook look() {
    // The values are matched to the fields of FunLook by position, so both lists must keep the
    // same order.
    return {params.vcn, params.nsegments, params.ncurve, params.vcA, params.vcphi, params.hstart,
            params.hincr, params.saturation, params.value, params.cyl_rad};
}

TEST_F(FunAndBraids, FunWithAFixedSeedSetsTheSameLook) {
    for (int seed : {3, 11, 2024}) {
        std::vector<FunLook> runs;
        for (int pass = 0; pass < 2; pass++) {
            // Fun changes both the parameters and the knot, so each pass rebuilds them; otherwise
            // the second pass would start from where the first one ended.
            set_default_parameters();
            execute_command_line("delete all");
            execute_command_line("unknot 30");
            // The seed is set after the setup commands, right before the Fun calls, so nothing
            // done earlier can shift the random sequence.
            set_seed_raw(seed);
            CaptureOutput quiet;
            for (int k = 0; k < 5; k++) execute_command_line("Fun");
            runs.push_back(look());
        }
        EXPECT_TRUE(runs[0] == runs[1]) << "seed " << seed;
    }
}

TEST_F(FunAndBraids, FunWordCountChoosesTheVariableCylinders) {
    execute_command_line("unknot 30");
    CaptureOutput quiet;
    // The values are drawn at random, so the ranges are checked over twenty rounds. Three words
    // switch both settings off, two leave vcn at 0 but let vcA vary below 0.9, and none lets vcn
    // run from 0 to 3 and vcphi over a full turn.
    for (int k = 0; k < 20; k++) {
        execute_command_line("Fun a b c");
        EXPECT_EQ(params.vcn, 0);
        EXPECT_EQ(params.vcA, 0);
        execute_command_line("Fun a b");
        EXPECT_EQ(params.vcn, 0);
        EXPECT_GE(params.vcA, 0);
        EXPECT_LT(params.vcA, 0.9);
        execute_command_line("Fun");
        EXPECT_GE(params.vcn, 0);
        EXPECT_LE(params.vcn, 3);
        EXPECT_GE(params.vcphi, 0);
        EXPECT_LT(params.vcphi, 6.2832);
    }
}

TEST_F(FunAndBraids, EffectCKeepsNsegmentsWithin4To20) {
    execute_command_line("unknot 30");
    CaptureOutput quiet;
    for (int seed : {1, 5, 77}) {
        set_seed_raw(seed);
        // The effect is called directly rather than through Fun, which would choose an effect at
        // random; it leaves its step count and the extremes it reached in last_effect_c.
        fun_effect_c();
        EXPECT_GT(last_effect_c.steps, 10);
        EXPECT_GE(last_effect_c.lowest, 4);
        EXPECT_LE(last_effect_c.highest, 20);
        EXPECT_EQ(knot.component_count, 0);  // dissolved
        // The effect leaves no components, so the next seed needs a new knot.
        execute_command_line("unknot 30");
    }
}

// ---- 6/49 ----

bool hue_22(const ComponentRecord& c) { return c.red > 0.99 && c.green > 0.3 && c.green < 0.4 && c.blue < 0.01; }
// At full saturation and value, hue 202 gives blue 1, red 0 and green (240 - 202) / 60 = 0.63; hue
// 22 gives red 1, blue 0 and green 22 / 60 = 0.37.
bool hue_202(const ComponentRecord& c) { return c.red < 0.01 && c.green > 0.6 && c.green < 0.7 && c.blue > 0.99; }

TEST_F(FunAndBraids, LotterySceneOracleDrawsSixAndPickAnnouncesThem) {
    add_search_dirs(QX_SOURCE_HOME "/tables", "r");
    execute_command_line("unknot 30");
    params.par0 = params.par1 = 0;
    CaptureOutput out;
    undo_armed = 1;  // as before a typed line
    execute_command_line("Fun 6/49");
    out.take();
    // A fatal assertion, because the loops below index the component table up to 48.
    ASSERT_EQ(knot.component_count, 49);
    EXPECT_EQ(lottery.consultations, 0);
    // The command only sets the scene and installs the callback; the first draw happens when the
    // idle callback runs.
    EXPECT_EQ(current_idle_callback(), &oracle_draw);
    for (int step = 1; step <= 3; step++) {
        notes.clear();
        // There is no event loop here, so each draw is triggered by hand.
        ASSERT_EQ(run_idle_callback(), 1);
        EXPECT_EQ(lottery.consultations, step);
        EXPECT_EQ(lottery.selected_count, 6);
        std::vector<int> expected_notes;
        int chosen = 0;
        for (int k = 0; k < 49; k++) {
            const ComponentRecord& c = knot.component_table[k];
            if (lottery.selected[k]) {
                chosen++;
                // Chosen components sound in index order at pitch k + 30 and full velocity:
                // component 0 gives 30127 and component 48 gives 78127.
                expected_notes.push_back((k + 30) * 1000 + 127);
                EXPECT_TRUE(hue_22(c)) << k;
            } else {
                EXPECT_TRUE(hue_202(c)) << k;
            }
        }
        EXPECT_EQ(chosen, 6);
        EXPECT_EQ(notes, expected_notes);
    }
    std::vector<int> numbers;
    // Components count from 0 but the lottery numbers from 1, so component k stands for number k +
    // 1.
    for (int k = 0; k < 49; k++)
        if (lottery.selected[k]) numbers.push_back(k + 1);
    notes.clear();
    execute_command_line("Fun 6/49 pick");
    const std::string text = out.take();
    EXPECT_NE(current_idle_callback(), &oracle_draw);
    // One greeting and six numbers; fatal because the entries are indexed next.
    ASSERT_EQ(spoken.size(), 7u);
    EXPECT_EQ(spoken[0], "Congratulations!  Your winning numbers might be: ");
    for (int i = 0; i < 6; i++) EXPECT_EQ(spoken[i + 1], std::to_string(numbers[i]) + " ");
    EXPECT_NE(text.find("\n\n\n\n\n *** Congratulations!  Your winning numbers might be: \t"), std::string::npos);
    EXPECT_NE(text.find("\n     oracle was consulted 3 times during a time period of "), std::string::npos);
    EXPECT_EQ(notes.size(), 12u);  // each number sounded twice
    // These counts cover the scene, its three draws and the pick together: one open, matched by
    // one close.
    EXPECT_EQ(midi_opens, 1);
    EXPECT_EQ(midi_closes, 1);
    for (int k = 0; k < 49; k++)
        if (lottery.selected[k]) {
            EXPECT_TRUE(hue_22(knot.component_table[k]));
        }
    // A second pick without a new draw.
    execute_command_line("Fun 6/49 pick");
    EXPECT_NE(out.take().find(" *** something is wrong"), std::string::npos);
    EXPECT_EQ(spoken.size(), 7u);
    // The knot the scene replaced comes back with undo.
    execute_command_line("undo");
    // One component of 30 beads is the unknot made at the start, so neither pick has overwritten
    // the undo copy.
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 30);
}

TEST_F(FunAndBraids, PickBeforeAnyDrawIsRefused) {
    CaptureOutput out;
    // SetUp has reset the Fun state, so no draw from an earlier test is left to announce; the
    // refusal must come before any speech or MIDI is started.
    execute_command_line("Fun 6/49 pick");
    EXPECT_NE(out.take().find(" *** something is wrong"), std::string::npos);
    EXPECT_TRUE(spoken.empty());
    EXPECT_EQ(midi_opens, 0);
}

}  // namespace
