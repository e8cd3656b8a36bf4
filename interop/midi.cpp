// MIDI notes and the play command: one FluidSynth synthesizer stands for the system's synthesizer
// graph; notes are never ended but left to decay, as on a struck instrument.
#include "interop/midi.h"

#include <chrono>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fluidsynth.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/runtime_library.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "invariants/crossings.h"
#include "invariants/dowker.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "interop/midi_walker.h"
#include "interop/speech_command.h"
#include "ui/windows/ui_services.h"

// Declared ahead because play_command's "bead" branch calls it, while the definition sits with the
// walker's state at the end.
static void set_up_bead_walker(int bead, double delay);

// Nonzero only between a midi_open whose backend opened and the next midi_close; while it is zero,
// midi_note and midi_click send nothing.
static unsigned char midi_on = 0;
// 1-based; 0 means none chosen, in which case midi_open still sends program 0.
int midi_instrument = 0;
static std::string midi_instrument_name;
std::map<int, std::string> midi_instruments;
int midi_volume = 127;
// The pitch midi_click strikes. "play success N" stores N as given; the clamp to 0..127 happens at
// the click.
int midi_signal_note = 88;
// 2 lets the signs of a Dowker code move the velocity; with any other value the whole code plays
// at midi_volume.
int midi_code_method = 1;
// Seconds from one note to the next, shared by "play code" and "play along"; both overwrite it,
// and the code's "a" and "b" letters leave it changed.
double midi_tempo = 0.15;

static bool instruments_loaded = false;
static const char* const kMidiReferencePage = "https://en.wikipedia.org/wiki/General_MIDI#Program_change_events";

// ---- The FluidSynth synthesizer. Its sound font, audio driver and output file come from
// QUIXORAN_SOUNDFONT, QUIXORAN_FLUID_DRIVER and QUIXORAN_FLUID_FILE (driver "file" renders a WAV).

// The synthesizer's library is opened when the first synthesizer is made.
#define FLUID_FUNCTIONS(X)                                                                            \
    X(new_fluid_settings) X(delete_fluid_settings) X(new_fluid_synth) X(delete_fluid_synth)            \
    X(new_fluid_audio_driver) X(delete_fluid_audio_driver) X(fluid_set_log_function)                   \
    X(fluid_settings_setstr) X(fluid_settings_dupstr) X(fluid_free) X(fluid_synth_sfload)              \
    X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_program_change) X(fluid_synth_cc)
QX_RUNTIME_API(fluid, FLUID_FUNCTIONS, "libfluidsynth.so.3", "the MIDI synthesizer")

struct FluidUnit {
    // The synthesizer is made from the settings and the driver from both, so they are created in
    // this order and freed in reverse. A null pointer means that part was never made.
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
};

// Works on a half-built unit, since each part is tested, and a second call does nothing because
// the pointers are cleared. The driver goes first: it pulls sound from the synthesizer on its own
// thread.
static void free_fluid_unit(FluidUnit* u) {
    if (u->driver) fluid.delete_fluid_audio_driver(u->driver);
    if (u->synth) fluid.delete_fluid_synth(u->synth);
    if (u->settings) fluid.delete_fluid_settings(u->settings);
    *u = FluidUnit();
}

// The environment variable wins even when its file can't be read, so the load error then names the
// path the user asked for.
static std::string sound_font_path() {
    if (const char* env = std::getenv("QUIXORAN_SOUNDFONT")) return env;
    static const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
    for (const char* f : kFonts)
        if (access(f, R_OK) == 0) return f;
    // With no readable font the first path is still returned: the load fails and its message can
    // name a file.
    return kFonts[0];
}

// The file name gets the suffix before its extension (the orb test's second synthesizer).
static bool make_fluid_unit(FluidUnit* u, const char* file_suffix) {
    if (!fluid_loaded()) return false;
    // Static because the log functions belong to the library as a whole, not to one synthesizer.
    // Errors and panics keep their handlers.
    static bool quiet = false;
    if (!quiet) {  // FluidSynth's own chatter (driver probing) is not the user's business
        fluid.fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid.fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid.fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        quiet = true;
    }
    u->settings = fluid.new_fluid_settings();
    if (!u->settings) return false;
    // The driver and file names have to be in the settings before the audio driver is created, as
    // it reads them then.
    if (const char* driver = std::getenv("QUIXORAN_FLUID_DRIVER")) fluid.fluid_settings_setstr(u->settings, "audio.driver", driver);
    if (const char* file = std::getenv("QUIXORAN_FLUID_FILE")) {
        std::string name = file;
        if (*file_suffix) {
            size_t dot = name.rfind('.');
            // A dot followed later by a slash belongs to a folder, not to an extension. With
            // "-orb", "take.wav" becomes "take-orb.wav" and "out.d/take" becomes "out.d/take-orb".
            if (dot == std::string::npos || name.find('/', dot) != std::string::npos) dot = name.size();
            name.insert(dot, file_suffix);
        }
        fluid.fluid_settings_setstr(u->settings, "audio.file.name", name.c_str());
    }
    u->synth = fluid.new_fluid_synth(u->settings);
    std::string font = sound_font_path();
    // The final 1 resets the channels' presets, so that they pick their programs from the font
    // just loaded.
    if (!u->synth || fluid.fluid_synth_sfload(u->synth, font.c_str(), 1) == FLUID_FAILED) {
        report_formatted_string("!can't load the sound font `%s'", font.c_str());
        free_fluid_unit(u);
        return false;
    }
    u->driver = fluid.new_fluid_audio_driver(u->settings, u->synth);
    if (!u->driver) {
        // The library allocates this copy, so it goes back through the library's own fluid_free.
        // It stays null when the setting can't be read, hence the "?".
        char* name = nullptr;
        fluid.fluid_settings_dupstr(u->settings, "audio.driver", &name);
        report_formatted_string("!can't start the synthesizer's audio driver `%s'", name ? name : "?");
        fluid.fluid_free(name);
        free_fluid_unit(u);
        return false;
    }
    return true;
}

// The one synthesizer kept from note to note; its parts are null while it is closed, which the
// functions below test before each call.
static FluidUnit graph_unit;

static bool fluid_open() { return make_fluid_unit(&graph_unit, ""); }
static void fluid_close() { free_fluid_unit(&graph_unit); }
// Velocity 0 means note off, as in MIDI itself; midi_note and midi_click rely on this to end a
// note through the same entry.
static void fluid_note_on(int channel, int note, int velocity) {
    if (!graph_unit.synth) return;
    if (velocity == 0) fluid.fluid_synth_noteoff(graph_unit.synth, channel, note);
    else fluid.fluid_synth_noteon(graph_unit.synth, channel, note, velocity);
}
static void fluid_program_change(int channel, int program) {
    if (graph_unit.synth) fluid.fluid_synth_program_change(graph_unit.synth, channel, program);
}
static void fluid_control_change(int channel, int control, int value) {
    if (graph_unit.synth) fluid.fluid_synth_cc(graph_unit.synth, channel, control, value);
}

// Filled by position, so the order has to follow the members of MidiBackend.
static const MidiBackend kFluidBackend = {fluid_open, fluid_close, fluid_note_on, fluid_program_change,
                                          fluid_control_change};
static const MidiBackend* backend = &kFluidBackend;

// The close comes first so that it reaches the backend that was opened. The new one stays closed
// until the next midi_open. Only the pointer is kept, so the object must outlive its use here;
// null brings FluidSynth back.
void set_midi_backend(const MidiBackend* b) {
    midi_close();
    backend = b ? b : &kFluidBackend;
}

// ---- Opening, closing and notes.

static int clamp_int(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The instrument numbers are 1-based and the program numbers 0-based: instrument N is program N-1.
static int program_of_instrument(int instrument) { return clamp_int(instrument - 1, 0, 127); }

// Opening again starts afresh with a new synthesizer. If the backend can't open, midi_on stays 0
// and later notes are silently dropped.
void midi_open() {
    if (midi_on) midi_close();
    if (!backend->open()) return;
    // Sent before the program change because a bank select takes effect only with the next one.
    backend->control_change(0, 0, 0);  // bank select 0: the General MIDI bank
    backend->program_change(0, program_of_instrument(midi_instrument));
    midi_on = 1;
}

void midi_close() {
    if (!midi_on) return;
    backend->close();
    midi_on = 0;
}

// Out-of-range values are clamped, not refused: midi_note(130, 200) ends pitch 114 and then
// strikes it at velocity 127. With velocity 0 the last line alone ends the note.
void midi_note(int note, int velocity) {
    if (!midi_on) return;
    note = clamp_int(note, 0, 114);
    velocity = clamp_int(velocity, 0, 127);
    if (velocity >= 1) backend->note_on(0, note, 0);  // ends a note of the same pitch still sounding
    backend->note_on(0, note, velocity);
}

// Strikes at a fixed velocity, so midi_volume has no effect on the signal.
void midi_click() {
    if (!midi_on) return;
    int note = clamp_int(midi_signal_note, 0, 127);
    backend->note_on(0, note, 0);
    backend->note_on(0, note, 122);
}

bool midi_is_open() { return midi_on != 0; }

// Waits between notes; false as soon as the user interrupts or the program is leaving, so a long
// melody never holds up an exit.
static bool wait_between_notes(double seconds) {
    // Sleeping in slices of 10 ms bounds how long an interrupt goes unseen. The last slice is cut
    // to the remainder: 0.025 s is slept as 0.01, 0.01 and 0.005.
    const double step = 0.01;
    for (double waited = 0; waited < seconds; waited += step) {
        if (!keep_running || check_user_interrupt()) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(step, seconds - waited)));
    }
    // Catches an interrupt during the last slice, and is the only check when the wait is zero or
    // negative.
    return keep_running && !check_user_interrupt();
}

// ---- Note words: a..g (either case) give a 21, b 23, c 12, d 14, e 16, f 17, g 19; "#" adds 1
// and "b" takes 1 (cb, fb, b# and e# do not exist); a final digit is the octave (12 per octave),
// octave 4 without one, so c4 = 60 and a4 = 69 (440 Hz).
int note_from_word(const char* word, int number) {
    // A word that starts with a digit stands for the number the command line already parsed; it is
    // returned without a range check, which midi_note makes up for.
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return number;
    // Indexed from a to g, for octave 0. The octave starts at c, so a and b lie above g: a4 is 21
    // + 48 = 69.
    static const int kOffsets[7] = {21, 23, 12, 14, 16, 17, 19};
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    if (letter < 'a' || letter > 'g') {
        report_formatted_string("!invalid note `%s'", word);
        return -1;
    }
    int note = kOffsets[letter - 'a'];
    size_t n = std::strlen(word);
    // Only the second letter is an accidental, so "bb3" is b flat: 23 - 1 + 36 = 58.
    if (n >= 2 && (word[1] == '#' || word[1] == 'b')) {
        bool sharp = word[1] == '#';
        if ((!sharp && (letter == 'c' || letter == 'f')) || (sharp && (letter == 'b' || letter == 'e'))) {
            report_formatted_string("!invalid note `%s'", word);
            return -1;
        }
        note += sharp ? 1 : -1;
    }
    char last = word[n - 1];
    // The octave comes from the last character: "c#5" gives 12 + 1 + 60 = 73, while a bare "c"
    // gets 48 and gives 60.
    note += (n >= 2 && std::isdigit(static_cast<unsigned char>(last))) ? 12 * (last - '0') : 48;
    return note;
}

static void play_note(const char* text, int number, int velocity, int count) {
    int note = note_from_word(text, number);
    // note_from_word has already reported the bad word.
    if (note < 0) return;
    // count is the number of words after "play"; the velocity argument counts only when a second
    // word was given.
    midi_note(note, count < 2 ? midi_volume : velocity);
}

// ---- The instrument list.

void parse_midi_instrument_lines(const char* text, std::map<int, std::string>* out) {
    // Line k, counted from 0, describes programs k and k + 64 side by side, so the line's position
    // decides which numbers are recognised.
    int line_number = 0;
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, '\n');
        // The last line may lack its newline; p then moves to the terminating null and the loop
        // ends.
        std::string line = end ? std::string(p, end) : std::string(p);
        p = end ? end + 1 : p + line.size();
        if (line.size() > 101) line.resize(101);
        for (char& c : line)
            if (c == '\t') c = ' ';
        int selected = line_number;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) j++;
            if (j == i) break;
            std::string word = line.substr(i, j - i);
            i = j;
            if (word == std::to_string(line_number)) selected = line_number;
            else if (word == std::to_string(line_number + 64)) selected = line_number + 64;
            else (*out)[selected + 1] += word + " ";
        }
        // Blank lines count too; skipping one would shift every program after it.
        line_number++;
    }
    // Each word was added with a space after it, so every name ends in one.
    for (auto& entry : *out)
        while (!entry.second.empty() && std::isspace(static_cast<unsigned char>(entry.second.back())))
            entry.second.pop_back();
}

void load_midi_instruments() {
    if (instruments_loaded) return;
    // Set before the file is looked for, so a missing file is not searched for again.
    instruments_loaded = true;
    const char* name = "doc/midi.txt";
    FILE* f = nullptr;
    // A doc/midi.txt on the read path wins; otherwise the home folder's, from any working folder.
    if (file_exists_on_search_path(name)) open_file_on_search_path(name, "r", &f);
    else open_file_on_search_path((home_dir + "/" + name).c_str(), "r", &f);
    // The table stays empty, and set_instrument then reports each number as not found.
    if (!f) return;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
    parse_midi_instrument_lines(text.c_str(), &midi_instruments);
}

// ---- Melodies.

// The Dowker code as notes: a number n ended by its sign sounds n + 60; "|" separates components
// and sounds 40, 42, 44, ...; "a" and "b" quicken and slow the tempo by 1.5.
static void play_dowker_code(double max_time) {
    std::string code;
    dowker_code_to_string(&code, nullptr);
    // An earlier code's tempo letters may have left another value, so every code starts at the
    // same pace.
    midi_tempo = 0.15;
    double start = elapsed_seconds();
    // n gathers the digits of the current number, k is the separator's step above 40, and velocity
    // carries from note to note.
    int n = 0, k = 0, velocity = midi_volume;
    bool over_time = false;
    for (char c : code) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = 10 * n + (c - '0');
        } else if (c == '+' || c == '-') {
            // Each sign moves the velocity by 5 within 60..127: from 127 a "-" gives 122 and a "+"
            // returns to 127, where further ones change nothing.
            if (midi_code_method == 2) velocity = clamp_int(velocity + (c == '+' ? 5 : -5), 60, 127);
            // The number is complete only at its sign: "12-" builds n as 1, then 12, and sounds
            // 72.
            midi_note(std::min(n + 60, 114), velocity);
            // The cap matters because "b" letters multiply: nine in a row take 0.15 s to about 5.8
            // s.
            if (!wait_between_notes(std::min(midi_tempo, 5.0))) return;
            n = 0;
            // Checked after a numbered note and its wait, so playing can pass the limit by that
            // wait.
            if (elapsed_seconds() - start > max_time) {
                over_time = true;
                break;
            }
        } else if (c == 'a') {
            midi_tempo /= 1.5;
        } else if (c == 'b') {
            midi_tempo *= 1.5;
        } else if (c == '|') {
            if (midi_on) midi_note(std::min(k + 40, 114), velocity);
            if (!wait_between_notes(std::min(midi_tempo, 5.0))) return;
            k += 2;
        } else {
            // Any other character ends the melody without a message.
            break;
        }
    }
    if (over_time) {
        report_format("!code playing went over maximum time of %.1f seconds", max_time);
        print_text("     enter `play code MAXTIME' where MAXTIME is the maximum number of seconds a knot is allowed to play\n");
    }
    if (params.verbose >= 1) print_format("knot took %.1f seconds to play\n", elapsed_seconds() - start);
}

// The positive axes come first and their opposites three places later; direction_class returns an
// index into this table.
static const double kUnitDirections[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};

// Picks the axis with the largest dot product, so the length of the vector does not matter: (0.2,
// -0.9, 0.1) gives 4. Ties go to the lower index, so (1, 1, 0) gives 0, as does the zero vector.
// NaN coordinates fail every comparison and give -1.
int direction_class(double x, double y, double z) {
    int best = -1;
    double best_dot = -1;
    for (int i = 0; i < 6; i++) {
        double d = x * kUnitDirections[i][0] + y * kUnitDirections[i][1] + z * kUnitDirections[i][2];
        if (d > best_dot) {
            best_dot = d;
            best = i;
        }
    }
    return best;
}

static int segment_class(int a, int b) {
    const Vec3& p = knot.bead_positions[a];
    const Vec3& q = knot.bead_positions[b];
    return direction_class(q.x - p.x, q.y - p.y, q.z - p.z);
}

// Shared by "play along" and the bead walker; each sets it at its start.
static int midi_last_direction = 0;

// Plays the direction note A4..F4 of a segment whose class differs from the last one.
static void play_direction_change(int direction) {
    if (direction != midi_last_direction && direction >= 0) {
        // The 4 in the format is the octave, not a width: class 3 becomes "D4", which is 14 + 48 =
        // 62. Two characters and the null fit in the buffer.
        char name[4];
        std::snprintf(name, sizeof name, "%c4", 'A' + direction);
        midi_note(note_from_word(name, 0), 127);
    }
    // Updated even for a class of -1, which sounds nothing itself.
    midi_last_direction = direction;
}

static void play_segment_directions() {
    if (knot.bead_count < 3) return;
    midi_last_direction = segment_class(0, knot.prev_bead[0]);
    for_each_segment_with_end([](int b, int, int next, int) {
        // The wait follows every segment, sounding or not, so a straight run is heard as a pause
        // as long as its segments.
        play_direction_change(segment_class(b, next));
        return wait_between_notes(midi_tempo);  // false ends the walk
    });
}

static void play_test_melody() {
    if (!midi_on) return;
    for (int i = 0; i < 108; i++) {
        // m runs through 13..17 and r is i modulo m: for i = 20, m is 13, b is 13 and r is 7, so
        // the note is 67. As r is at most 16, the notes stay within 44..96.
        int m = (i % 5) + 13, b = m * (i / m), r = i - b;
        int note = 0;
        switch (i % 4) {
            case 0: note = 60 + r; break;
            case 1: note = 80 - r; break;
            case 2: note = 60 - r; break;
            default: note = 80 + r; break;
        }
        midi_note(note, midi_volume);
        bool go_on = wait_between_notes(0.108);
        // Comes before the test of go_on so that an interrupted melody leaves no note sounding.
        midi_note(note, 0);
        if (!go_on) return;
    }
}

// The orb test: a second synthesizer with three channels stands for the graph of three
// synthesizers on a mixer; the programs 40, 9 and 104 sound middle C for a second each, first
// together, then in turn. The synthesizer is not kept.
static void play_orb_test() {
    // Built apart from graph_unit, so the test sounds whether or not MIDI is open and leaves the
    // main synthesizer's programs alone.
    FluidUnit orb;
    if (!make_fluid_unit(&orb, "-orb")) return;
    static const int kPrograms[3] = {40, 9, 104};
    for (int ch = 0; ch < 3; ch++) fluid.fluid_synth_program_change(orb.synth, ch, kPrograms[ch]);
    for (int ch = 0; ch < 3; ch++) fluid.fluid_synth_noteon(orb.synth, ch, 60, 80);
    bool go_on = wait_between_notes(1.0);
    // Runs even after an interrupt, ending the chord; go_on then only skips the solo notes.
    for (int ch = 0; ch < 3; ch++) fluid.fluid_synth_noteoff(orb.synth, ch, 60);
    for (int ch = 0; ch < 3 && go_on; ch++) {
        fluid.fluid_synth_program_change(orb.synth, ch, kPrograms[ch]);
        fluid.fluid_synth_noteon(orb.synth, ch, 60, 80);
        go_on = wait_between_notes(1.0);
        fluid.fluid_synth_noteoff(orb.synth, ch, 60);
    }
    free_fluid_unit(&orb);
}

// ---- The play command.

static uint64_t midi_reset_hook(uint64_t value) {
    midi_close();
    // The hook changes nothing in the value it is handed.
    return value;
}

// A number below 1 closes MIDI. While MIDI is closed a valid choice is stored without a message,
// and midi_open sends it to the synthesizer.
static void set_instrument(int n) {
    midi_instrument = n;
    if (n < 1) {
        midi_close();
        print_text("MIDI closed\n");
        return;
    }
    load_midi_instruments();
    auto found = midi_instruments.find(n);
    if (found == midi_instruments.end()) {
        report_formatted_int("!can't find instrument %d", n);
        // Forgets the previous choice too, so "play p" then answers "not set".
        midi_instrument = 0;
        return;
    }
    midi_instrument_name = found->second;
    if (midi_on) {
        print_format("instrument set to %d (%s)\n", n, midi_instrument_name.c_str());
        backend->program_change(0, n - 1);
    }
}

// Keywords of two or more letters: a one-letter word is always a note.
static bool long_keyword(const char* word, const char* keyword) {
    return std::strlen(word) >= 2 && match_abbrev(word, keyword);
}

static int play_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    register_reset_hook(midi_reset_hook, "midi");
    // argc counts the words after "play", and ints[i - 1] and doubles[i - 1] belong to argv[i].
    // Exact words are tried first, then abbreviations, and whatever is left is taken as a note.
    const char* w = argument_word(argv, 1, argc);
    if (!std::strcmp(w, "init")) {
        midi_open();
        load_midi_instruments();
    } else if (!std::strcmp(w, "test")) {
        play_test_melody();
    } else if (!std::strcmp(w, "close") || !std::strcmp(w, "off") || !std::strcmp(w, "-off")) {
        midi_close();
    } else if (!std::strcmp(w, "toggle")) {
        if (!midi_on) midi_open();
        else midi_close();
    } else if (!std::strcmp(w, "orb")) {
        play_orb_test();
    } else if (!std::strcmp(w, "xing")) {
        int n = crossings_in_direction(Vec3{0, 0, 1});
        if (n < 0) return 1;  // stopped, after its message
        // More crossings give a lower note: none gives 102, 35 gives 62, and 71 or more give 20.
        int v = static_cast<int>(std::lround(20 + 82.2 * (1 - std::min(n / 71.0, 1.0))));
        print_format("%d %d\n", n, v);
        execute_formatted_command("play %d", v);
    } else if (!std::strcmp(w, "success")) {
        if (argc >= 2) midi_signal_note = ints[1];
        else report_formatted_int("!too few arguments, %d more required", 1);
    } else if (!std::strcmp(w, "wiki")) {
        if (secure_mode) report_formatted_string("!secure mode: not starting `%s'", "www");
        else execute_formatted_command("www %s", kMidiReferencePage);
    } else if (!std::strcmp(w, "p")) {
        if (argc >= 2) set_instrument(ints[1]);
        else if (midi_instrument) print_format("%d %s\n", midi_instrument, midi_instrument_name.c_str());
        else print_text("not set\n");
    } else if (long_keyword(w, "code")) {
        const char* w2 = argument_word(argv, 2, argc);
        if (argc >= 2 && !std::strcmp(w2, "method")) {
            if (argc >= 3) midi_code_method = ints[2];
            print_format("play code method set to %d\n", midi_code_method);
        } else {
            // Without a number the code may play for 10.8 seconds.
            play_dowker_code(argc >= 2 ? doubles[1] : 10.8);
        }
    } else if (long_keyword(w, "volume")) {
        if (argc >= 2) midi_volume = ints[1];
        print_format("play volume is %d\n", midi_volume);
    } else if (long_keyword(w, "along")) {
        // Overwrites the shared tempo, with 0.05 s per segment when none is given.
        midi_tempo = argc >= 2 ? doubles[1] : 0.05;
        play_segment_directions();
    } else if (long_keyword(w, "load")) {
        load_midi_instruments();
    } else if (long_keyword(w, "bead")) {
        if (argc < 2) report_formatted_int("!too few arguments, %d more required", 1);
        else set_up_bead_walker(ints[1], argc >= 3 ? doubles[2] : -1);
    } else {
        play_note(w, ints[0], ints[1], argc);
    }
    (void)types;
    return 1;
}

void register_say_play_commands() {
    register_command("play", play_command);
    register_speech_command();
}

// ---- The bead walker.

void (*bead_walker_mark_bead)(int bead) = nullptr;
static int walker_bead = 0;
static double walker_delay = 0.15;

// Start bead, seconds per step (kept when negative), last direction class 0.
static void set_up_bead_walker(int bead, double delay) {
    walker_bead = bead;
    // Zero is a real delay; only a negative one keeps the old value.
    if (delay >= 0) walker_delay = delay;
    // Class 0 is the +x direction, so a first step that way sounds no note.
    midi_last_direction = 0;
}
