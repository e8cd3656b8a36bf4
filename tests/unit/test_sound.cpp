// The MIDI notes (through a recording synthesizer), note names, the instrument list, the WAV reader
// of the spatial sound, its fade-in, and the speech tool's argument vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "construct/torus.h"
#include "model/construction_buffer.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/sound_signals.h"
#include "interop/midi.h"
#include "interop/openal_sound.h"
#include "interop/speech_command.h"
#include "knot_test_support.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// ---- A synthesizer that records what it is sent.

std::vector<std::string> events;
// Read by rec_open. A test sets it before midi_open to play a synthesizer that can't be opened,
// and SetUp puts it back to false for the next test.
bool open_fails = false;

bool rec_open() { return !open_fails; }
void rec_close() { events.push_back("close"); }
// The text is "on channel note velocity", so the end of a note shows as a line with velocity 0.
// GaussCodeMelody cuts the note out of this text by position, so a change of the format must be
// made there too.
void rec_note_on(int ch, int note, int velocity) {
    events.push_back("on " + std::to_string(ch) + " " + std::to_string(note) + " " + std::to_string(velocity));
}
void rec_program(int ch, int program) { events.push_back("program " + std::to_string(ch) + " " + std::to_string(program)); }
void rec_control(int ch, int control, int value) {
    events.push_back("cc " + std::to_string(ch) + " " + std::to_string(control) + " " + std::to_string(value));
}
// The functions are matched to MidiBackend's members by position, so their order here must follow
// that struct.
const MidiBackend kRecorder = {rec_open, rec_close, rec_note_on, rec_program, rec_control};

class MidiTest : public ::testing::Test {
protected:
    // The sound settings are globals that tests change, so each test starts from the same values
    // here: channel volume 127, signal note 88, no instrument chosen. The commands are registered
    // just once per program run, when "play" is not yet known.
    void SetUp() override {
        if (!command_exists("play")) register_all_commands();
        set_default_parameters();
        reset_construction_settings();
        select_torus_functions(0);
        set_midi_backend(&kRecorder);
        open_fails = false;
        midi_instrument = 0;
        midi_volume = 127;
        midi_signal_note = 88;
        midi_code_method = 1;
        events.clear();
    }
    // midi_close comes before the recorder is taken away, so that the close goes to the recorder
    // that was opened. keep_running is set again here in case a test that cleared it stopped
    // early.
    void TearDown() override {
        midi_close();
        set_midi_backend(nullptr);
        keep_running = 1;
    }
    // Returns the events one per line and empties the list, so an expectation sees just what was
    // sent since the call before it.
    std::string joined() {
        std::string s;
        for (const std::string& e : events) s += e + "\n";
        events.clear();
        return s;
    }
};

TEST_F(MidiTest, OpeningSelectsTheBankAndTheInstrumentsProgram) {
    midi_instrument = 41;  // violin is program 40
    midi_open();
    EXPECT_TRUE(midi_is_open());
    // Opening sends controller 0 (bank select) with value 0, then the program. Instruments count
    // from 1 and programs from 0, so 41 goes out as 40.
    EXPECT_EQ(joined(), "cc 0 0 0\nprogram 0 40\n");
    midi_close();
    EXPECT_EQ(joined(), "close\n");
    EXPECT_FALSE(midi_is_open());
}

TEST_F(MidiTest, FailedOpenLeavesMidiOffAndNotesSilent) {
    open_fails = true;
    midi_open();
    EXPECT_FALSE(midi_is_open());
    // With the open failed, both calls must return without sending anything, not even the note-on
    // with velocity 0 that otherwise comes first.
    midi_note(60, 100);
    midi_click();
    EXPECT_EQ(joined(), "");
}

// A sounding note first ends the same pitch (note-on with velocity 0); both are clamped.
TEST_F(MidiTest, NotesEndTheSamePitchFirstAndAreClamped) {
    midi_open();
    events.clear();
    // Notes are held to 0..114 and velocities to 0..127: 200 with 300 goes out as 114 with 127. A
    // velocity of 0 or less sends the ending event alone, with no second note-on after it.
    struct Case {
        int note, velocity;
        const char* sent;
    } cases[] = {
        {60, 100, "on 0 60 0\non 0 60 100\n"},
        {200, 300, "on 0 114 0\non 0 114 127\n"},
        {-5, 50, "on 0 0 0\non 0 0 50\n"},
        {64, 0, "on 0 64 0\n"},
        {64, -9, "on 0 64 0\n"},
    };
    for (const Case& c : cases) {
        midi_note(c.note, c.velocity);
        EXPECT_EQ(joined(), c.sent) << c.note << " " << c.velocity;
    }
    midi_signal_note = 90;
    midi_click();
    // The click takes its pitch from midi_signal_note at the time of the call, here 90, and has
    // its own velocity of 122, whatever midi_volume is.
    EXPECT_EQ(joined(), "on 0 90 0\non 0 90 122\n");
    signal_note(61, 70);  // the hook the modules below use
    EXPECT_EQ(joined(), "on 0 61 0\non 0 61 70\n");
}

// A save the energy rule lets through clicks the signal note; a refused one is silent.
TEST_F(MidiTest, SavimproveClicksOnABetterKnot) {
    std::string dir_pattern = scratch_base() + "/qxclickXXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a pointer into a writable
    // string; dir then points at the finished name.
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/k.k";
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}});
    midi_open();
    events.clear();
    params.savimprove = 2;
    // The two limits are so extreme that the knot's own energy doesn't matter: at -1e300 the save
    // is refused, at 1e300 it passes.
    params.savenergy = -1e300;
    run_captured(("save " + path).c_str());
    EXPECT_EQ(joined(), "");
    params.savenergy = 1e300;
    run_captured(("save " + path).c_str());
    params.savimprove = 0;
    EXPECT_EQ(joined(), "on 0 88 0\non 0 88 122\n");
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(MidiTest, NoteNames) {
    // A name without an octave is in octave 4, so "c" is 60, and "db3" is 48 + 1 = 49. Upper case
    // is accepted. Sharps and flats that fall on a neighbouring white key (e#, b#, cb, fb) are
    // refused like the unknown letters h and x, with -1 and a message.
    struct Case {
        const char* word;
        int note;
    } cases[] = {{"c4", 60}, {"a4", 69}, {"C4", 60}, {"c", 60}, {"c#", 61}, {"db3", 49}, {"g", 67},
                 {"b5", 83}, {"e#", -1}, {"b#4", -1}, {"cb", -1}, {"fb2", -1}, {"h", -1}, {"x4", -1}};
    for (const Case& c : cases) {
        CaptureOutput out;
        EXPECT_EQ(note_from_word(c.word, 0), c.note) << c.word;
        if (c.note < 0) {
            EXPECT_EQ(out.take(), std::string(" *** invalid note `") + c.word + "'\n");
        }
    }
    // The second argument is the word's value as a number; for a word that is a number it is the
    // note itself.
    EXPECT_EQ(note_from_word("72", 72), 72);
}

TEST_F(MidiTest, PlayWordsSoundTheirNotes) {
    execute_command_line("play init");
    // Opening has already sent the bank and program events; they are dropped so that the first
    // case sees its own notes alone.
    events.clear();
    // The order of the cases matters. A play without a velocity uses the current volume: "play c#"
    // sounds at 127, and after "play volume 50" the a4 sounds at 50. An explicit velocity, as in
    // "play 200 90", is used as given.
    struct Case {
        const char* line;
        const char* sent;
    } cases[] = {
        {"play c4 100", "on 0 60 0\non 0 60 100\n"},
        {"play c#", "on 0 61 0\non 0 61 127\n"},
        {"play 200 90", "on 0 114 0\non 0 114 90\n"},
        {"play cb", ""},
        {"play volume 50", ""},
        {"play a4", "on 0 69 0\non 0 69 50\n"},
        {"play p 41", "program 0 40\n"},
        {"play p 129", ""},
    };
    for (const Case& c : cases) {
        CaptureOutput out;
        execute_command_line(c.line);
        EXPECT_EQ(joined(), c.sent) << c.line;
    }
    // The refused 129 does not keep the 41 chosen just before: the instrument goes back to 0,
    // though no program event is sent.
    EXPECT_EQ(midi_instrument, 0);  // 129 is not in the list
    EXPECT_EQ(run_captured("play p 0"), "MIDI closed\n");
    EXPECT_FALSE(midi_is_open());
}

TEST_F(MidiTest, InstrumentListHasTheGeneralMidiNames) {
    load_midi_instruments();
    // The list is keyed from 1 to 128, one above the MIDI program number, which is why Violin is
    // at 41 while program 40 is sent for it.
    ASSERT_EQ(midi_instruments.size(), 128u);
    EXPECT_EQ(midi_instruments[1], "Acoustic Grand Piano");
    EXPECT_EQ(midi_instruments[37], "Slap Bass 1");
    EXPECT_EQ(midi_instruments[41], "Violin");
    EXPECT_EQ(midi_instruments[65], "Soprano Sax");
    EXPECT_EQ(midi_instruments[81], "Lead 1 (square)");
    EXPECT_EQ(midi_instruments[128], "Gunshot");
}

// Two entries a line; a number that is the line's own (L or L + 64) selects, anything else is
// part of a name, even a number.
TEST(MidiInstrumentLines, NumbersSelectOnlyTheLinesOwnPrograms) {
    std::map<int, std::string> m;
    // The first line owns 0 and 64, the second 1 and 65, and each name is stored under its number
    // plus one: 64 gives key 65. The 2 after Organ is neither 1 nor 65, so it stays in the name.
    // Runs of blanks shrink to one and trailing blanks go.
    parse_midi_instrument_lines("0\tPiano   64 Sax\n1 Organ 2 65\tBig   Horn  \n", &m);
    EXPECT_EQ(m[1], "Piano");
    EXPECT_EQ(m[65], "Sax");
    EXPECT_EQ(m[2], "Organ 2");
    EXPECT_EQ(m[66], "Big Horn");
    EXPECT_EQ(m.size(), 4u);
}

// The extended Gauss code of the (2, 3) torus knot sounds crossing n as note n + 60, the "a" of
// an over-crossing quickening and the "b" of an under-crossing slowing the tempo.
TEST_F(MidiTest, GaussCodeMelody) {
    build_test_knot({});
    execute_command_line("torus 2 3");
    // The kind of code is a setting that outlasts the test, so it is put back to dt after the
    // melody has been played.
    execute_command_line("dowker compute gauss");
    execute_command_line("play init");
    events.clear();
    std::string printed = run_captured("play code");
    execute_command_line("dowker compute dt");
    std::string notes;
    // Keeps the sounding notes: an event ending in " 0" is the end of a note, while a velocity of
    // 100 ends in "00" and passes. The five characters of "on 0 " are skipped and the next two are
    // the note, so this works for channels of one digit and notes of two.
    for (const std::string& e : events)
        if (e.compare(e.size() - 2, 2, " 0") != 0) notes += e.substr(5, 2) + " ";
    events.clear();
    // The knot has three crossings and its path meets each one twice, in the order 1 2 3 1 2 3.
    EXPECT_EQ(notes, "61 62 63 61 62 63 ");
    EXPECT_EQ(printed.find("over maximum"), std::string::npos);
}

TEST_F(MidiTest, CodeStopsAtItsTimeLimit) {
    build_test_knot({});
    execute_command_line("torus 2 9");
    execute_command_line("dowker compute gauss");
    execute_command_line("play init");
    // The argument is the time limit in seconds. Nine crossings met twice give far more notes than
    // fit into 0.2 s, so the limit is sure to be reached.
    std::string printed = run_captured("play code 0.2");
    execute_command_line("dowker compute dt");
    EXPECT_NE(printed.find(" *** code playing went over maximum time of 0.2 seconds\n"), std::string::npos);
    EXPECT_NE(printed.find("     enter `play code MAXTIME'"), std::string::npos);
}

TEST_F(MidiTest, MelodiesStopWhenTheProgramLeaves) {
    execute_command_line("play init");
    events.clear();
    // Cleared before the melody starts, so the player has to notice it by itself. A note sends two
    // events, so at most three events means that it stopped within the first two notes.
    keep_running = 0;
    execute_command_line("play test");  // 108 notes of 0.108 s otherwise
    keep_running = 1;
    EXPECT_LE(events.size(), 3u);
}

// Around the unit square (+x, +y, -x, -y) every segment changes direction: A4, B4, D4, E4 (the
// letter A plus the class); the start class is that of the closing segment's reverse, +y.
TEST_F(MidiTest, SegmentDirectionsSoundTheirLetters) {
    // The four sides have the classes 0, 1, 3 and 4; class 2 is +z, so no C sounds. The letters
    // all lie in octave 4, which is why D and E (62, 64) are lower than A and B (69, 71).
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    execute_command_line("play init");
    events.clear();
    execute_command_line("play along 0.001");
    EXPECT_EQ(joined(), "on 0 69 0\non 0 69 127\non 0 71 0\non 0 71 127\non 0 62 0\non 0 62 127\non 0 64 0\non 0 64 127\n");
    // The number given to "play along" stays behind as the tempo, and the next play command would
    // use it unless it gives its own.
    EXPECT_DOUBLE_EQ(midi_tempo, 0.001);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false}});
    execute_command_line("play along 0.001");  // fewer than three beads: nothing
    EXPECT_EQ(joined(), "");
}

// The classes run +x, +y, +z, -x, -y, -z. Length does not matter, and on a tie the lower class
// wins: (0, -1, -1) fits -y and -z equally and gives 4. For the zero vector all products are 0, so
// it gives 0.
TEST(DirectionClasses, LargestDotProductFirstWins) {
    struct Case {
        double x, y, z;
        int cls;
    } cases[] = {{1, 0, 0, 0}, {0, 2, 0, 1}, {0, 0, 3, 2}, {-1, 0, 0, 3}, {0, -1, 0, 4},
                 {0, 0, -1, 5}, {1, 1, 0, 0}, {0, -1, -1, 4}, {0, 0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(direction_class(c.x, c.y, c.z), c.cls) << c.x << " " << c.y << " " << c.z;
}

// ---- WAV files.

struct WavParts {
    // The defaults describe a file the reader accepts, so a case needs to change just the field it
    // is about.
    std::string riff = "RIFF", wave = "WAVE", fmt = "fmt ", data = "data";
    // This is the length written in the header. make_wav writes 16 bytes of format record whatever
    // it says, plus extra_fmt, so a false length can be tested.
    uint32_t fmt_length = 16;
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    int32_t data_length = -1;  // -1: the real length
    std::string extra_fmt;     // bytes after the 16 of the format record
    int samples = 100;
};

// WAV files store numbers with the low byte first: 22050 is 0x5622 and becomes 22 56 00 00.
void put_le(std::string* s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The body is built first because its size has to be written after the RIFF tag, ahead of it. That
// size leaves out the tag and the size field themselves.
std::string make_wav(const WavParts& p) {
    std::string body;
    body += p.wave + p.fmt;
    put_le(&body, p.fmt_length, 4);
    put_le(&body, p.format, 2);
    put_le(&body, p.channels, 2);
    put_le(&body, p.rate, 4);
    // Bytes per second, then bytes per sample frame: 44100 and 2 for the defaults. These follow
    // the changed channels and bits, but the samples below stay at two bytes each.
    put_le(&body, p.rate * p.channels * p.bits / 8, 4);
    put_le(&body, p.channels * p.bits / 8, 2);
    put_le(&body, p.bits, 2);
    body += p.extra_fmt + p.data;
    std::string samples(static_cast<size_t>(p.samples) * 2, '\0');
    // Sample i has the value i, in its low byte, with the high byte left 0. This makes the
    // position of a byte checkable after reading.
    for (int i = 0; i < p.samples; i++) samples[2 * i] = static_cast<char>(i);
    put_le(&body, p.data_length < 0 ? static_cast<uint32_t>(samples.size()) : static_cast<uint32_t>(p.data_length), 4);
    body += samples;
    std::string file = p.riff;
    put_le(&file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

TEST(WavReader, AcceptsMono16AndRefusesEverythingElse) {
    std::string dir_pattern = scratch_base() + "/qxwavXXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/t.wav";
    struct Case {
        const char* what;
        WavParts parts;
        const char* message;  // "" when accepted
    };
    std::vector<Case> cases;
    // Each case starts from a fresh WavParts, so changes don't carry over. The parameter is auto
    // because each lambda passed in has a type of its own.
    auto add = [&](const char* what, auto change, const char* message) {
        WavParts p;
        change(p);
        cases.push_back({what, p, message});
    };
    add("mono 16", [](WavParts&) {}, "");
    add("stereo", [](WavParts& p) { p.channels = 2; }, " *** can only read format 1, 1-channel, 16-bit PCM, `T' is format 1, 2-channel 16-bit\n");
    add("8-bit", [](WavParts& p) { p.bits = 8; }, " *** can only read format 1, 1-channel, 16-bit PCM, `T' is format 1, 1-channel 8-bit\n");
    add("float", [](WavParts& p) { p.format = 3; }, " *** can only read format 1, 1-channel, 16-bit PCM, `T' is format 3, 1-channel 16-bit\n");
    add("not riff", [](WavParts& p) { p.riff = "RIFX"; }, " *** `T' is not a RIFF file\n");
    add("not wave", [](WavParts& p) { p.wave = "AVI "; }, " *** `T' is not a WAVE file\n");
    add("no fmt", [](WavParts& p) { p.fmt = "LIST"; }, " *** `T' is missing fmt tag\n");
    // 14 is less than the 16 bytes a format record needs; the next case fails the same check from
    // the other side, with a length far larger than the file.
    add("short fmt", [](WavParts& p) { p.fmt_length = 14; }, " *** absurd value of `14' for chunk length\n");
    add("fmt beyond the file", [](WavParts& p) { p.fmt_length = 50000000; }, " *** absurd value of `50000000' for chunk length\n");
    // A format record of 18 bytes, with the two further bytes really there, is refused too: the
    // reader does not find the data tag behind them.
    add("longer fmt", [](WavParts& p) { p.fmt_length = 18; p.extra_fmt = std::string(2, '\0'); }, " *** `T' is missing data tag\n");
    add("data beyond the file", [](WavParts& p) { p.data_length = 0x7ffffff0; }, " *** `T' says its samples go beyond the end of the file\n");
    // The exact edge: 200 bytes of samples are there and 201 are claimed, so a comparison off by
    // one would let this through.
    add("data one byte long", [](WavParts& p) { p.data_length = 201; }, " *** `T' says its samples go beyond the end of the file\n");
    for (const Case& c : cases) {
        {
            // The stream has a block of its own, so it is flushed and closed before the reader
            // opens the file.
            std::ofstream f(path, std::ios::binary);
            f << make_wav(c.parts);
        }
        int format = 0, size = -1, frequency = 0;
        std::vector<uint8_t> data;
        CaptureOutput out;
        int ok = read_wav_file(path.c_str(), &format, &data, &size, &frequency);
        std::string message = c.message;
        // `T' in the expected messages stands for the file's path, which is not known until the
        // scratch folder has been made.
        size_t t = message.find("`T'");
        if (t != std::string::npos) message.replace(t, 3, "`" + path + "'");
        EXPECT_EQ(out.take(), message) << c.what;
        EXPECT_EQ(ok, message.empty() ? 1 : 0) << c.what;
        if (ok) {
            EXPECT_EQ(size, 200);
            EXPECT_EQ(frequency, 22050);
            ASSERT_EQ(data.size(), 200u);
            // Byte 14 is the low byte of sample 7, so the data starts right at the first sample,
            // with no header bytes in front.
            EXPECT_EQ(data[2 * 7], 7);
        } else {
            EXPECT_LE(data.size(), 202u) << c.what;  // nothing allocated from a false length
        }
    }
    {
        std::ofstream f(path, std::ios::binary);
        // The tags and the format length take 20 bytes, so 10 of the record's 16 are left. The
        // reader reports the missing data tag, not a bad format.
        f << make_wav(WavParts()).substr(0, 30);  // cut inside the format record
    }
    int format = 0, size = 0, frequency = 0;
    std::vector<uint8_t> data;
    CaptureOutput out;
    EXPECT_EQ(read_wav_file(path.c_str(), &format, &data, &size, &frequency), 0);
    EXPECT_EQ(out.take(), " *** `" + path + "' is missing data tag\n");
    std::remove(path.c_str());
    rmdir(dir);
}

// The gain ramps linearly from 0 at the fade start to the target at its end; a negative fade
// (the default -108) plays at once at the target.
TEST(OalFade, LinearRampToTheTarget) {
    // At 11.5 in a fade from 10 to 12, three quarters have passed: 0.8 * 0.75 = 0.6. Before the
    // start the gain is 0, after the end it stays at the target. With start and end equal the
    // target comes at once, with no division by zero.
    struct Case {
        double target, start, end, now, gain;
    } cases[] = {{1, 10, 12, 10, 0},     {1, 10, 12, 11, 0.5}, {0.8, 10, 12, 11.5, 0.6}, {1, 10, 12, 12, 1},
                 {1, 10, 12, 30, 1},     {1, 10, 12, 9, 0},    {0.7, 10, -98, 10, 0.7},  {1, 10, 10, 10, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(faded_gain(c.target, c.start, c.end, c.now), c.gain, 1e-12) << c.now;
}

TEST(OalCommand, RefusedWithoutGraphics) {
    if (!command_exists("oal")) register_all_commands();
    int saved = graphics_enabled;
    graphics_enabled = 0;
    EXPECT_EQ(run_captured("oal init"), " *** oal works only with graphics on\n");
    graphics_enabled = saved;
    EXPECT_FALSE(oal_initialised);
    CaptureOutput out;
    oal_test_stub();
    EXPECT_EQ(out.take(), "not used (24 Oct 2011)\n");
}

// ---- Speech.

class SayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("say")) register_all_commands();
        std::string pattern_pattern = scratch_base() + "/qxsayXXXXXX";
        char* pattern = &pattern_pattern[0];
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        out_ = dir_ + "/said";
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        std::ofstream f(dir_ + "/espeak-ng");
        // The script writes each argument in brackets and ends the call with a newline, so a text
        // split into several arguments would show as several brackets. It uses shell built-ins
        // alone, as PATH holds no other programs.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << out_ << "'\necho >> '" << out_ << "'\n";
        // Closed before use: the text must be on disk, and Linux refuses to execute a file that is
        // still open for writing.
        f.close();
        chmod((dir_ + "/espeak-ng").c_str(), 0755);
        setenv("PATH", dir_.c_str(), 1);
        execute_command_line("reset");
        speech_voice.clear();
        speech_tool = "say";
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        secure_mode = 0;
        speech_voice.clear();
        speech_on = speech_background = false;
        // rmdir removes empty folders only, so the log and the script have to go first.
        std::remove(out_.c_str());
        std::remove((dir_ + "/espeak-ng").c_str());
        rmdir(dir_.c_str());
    }
    // Reads the log and deletes it, so a call returns what was spoken since the last one, and ""
    // when nothing ran. The tool must have finished by then, so the tests that read speech leave
    // speech_background off.
    std::string said() {
        std::ifstream f(out_);
        std::stringstream s;
        s << f.rdbuf();
        std::remove(out_.c_str());
        return s.str();
    }
    std::string dir_, out_, saved_path_;
};

TEST_F(SayTest, SpeaksOnlyWhenOnAndTheTextIsOneArgument) {
    execute_command_line("say hello_world");
    EXPECT_EQ(said(), "");
    execute_command_line("say -on");
    execute_command_line("say hello_world");
    EXPECT_EQ(said(), "[--][hello world]\n");
    execute_command_line("say -voice Victoria");
    // The say command turns both the backquote and the underscore into blanks. The voice Victoria
    // is passed to espeak-ng as en-us+f3, while en-gb below goes through unchanged.
    execute_command_line("say a`b_c");
    EXPECT_EQ(said(), "[-v][en-us+f3][--][a b c]\n");
    // say_text changes nothing in the text. The quotes, $( ), backquotes and pipe arrive as plain
    // characters in one argument, which shows that no shell reads them.
    say_text("it's $(id); `rm -rf x` \"q\" | cat");
    EXPECT_EQ(said(), "[-v][en-us+f3][--][it's $(id); `rm -rf x` \"q\" | cat]\n");
    execute_command_line("say -voice en-gb");
    say_text("-5 degrees");  // a leading "-" is text, not an option of the tool
    EXPECT_EQ(said(), "[-v][en-gb][--][-5 degrees]\n");
    execute_command_line("reset");
    execute_command_line("say silent again");
    EXPECT_EQ(said(), "");
}

// At verbose 2, while speech is off, say_text shows the command line it runs.
TEST_F(SayTest, CommandLineShownAtVerboseTwo) {
    setenv("PATH", "/nonexistent", 1);  // nothing starts: only the line is shown
    int saved = params.verbose;
    params.verbose = 2;
    CaptureOutput out;
    say_text("hello world");
    speech_voice = "Alex";
    speech_background = true;
    say_text("a b");
    params.verbose = saved;
    // The line shows the chosen names, "say" and "Alex", not the espeak-ng arguments. An empty
    // voice and an absent "&" leave their blanks behind, hence the double blanks in the first
    // line.
    EXPECT_EQ(out.take(), "say  \"hello world\"  \nsay -v Alex \"a b\" &\n");
}

TEST_F(SayTest, SecureModeStartsNothing) {
    execute_command_line("say -on");
    secure_mode = 1;
    CaptureOutput out;
    say_text("hello");
    EXPECT_EQ(out.take(), " *** secure mode: not starting `say'\n");
    secure_mode = 0;
    // Speech was switched on, so an empty log shows that the refusal stopped the tool, and not
    // merely that a message was printed.
    EXPECT_EQ(said(), "");
}

TEST_F(SayTest, OptionsByPrefix) {
    // "-o" could begin both on and off and is taken as on; off needs at least "-of". "-orb" is
    // neither: it picks another tool by adding "orb" to "say".
    execute_command_line("say -o");
    EXPECT_TRUE(speech_on);
    execute_command_line("say -of");
    EXPECT_FALSE(speech_on);
    execute_command_line("say -b");
    EXPECT_TRUE(speech_background);
    execute_command_line("say -v Fred");
    EXPECT_EQ(speech_voice, "Fred");
    EXPECT_EQ(run_captured("say -zz"), " *** unknown option `-zz'\n");
    execute_command_line("say -orb");
    EXPECT_EQ(speech_tool, "sayorb");
    speech_tool = "say";
}

}  // namespace
