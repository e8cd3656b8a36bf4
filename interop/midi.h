// MIDI notes on a software synthesizer (FluidSynth) and the play command; other modules reach the
// notes through core/sound_signals.h.
#pragma once
#include <map>
#include <string>

// What the synthesizer is asked to do; FluidSynth by default, a recorder in the tests.
struct MidiBackend {
    bool (*open)();                              // false after its own "!" report
    void (*close)();
    void (*note_on)(int channel, int note, int velocity);  // velocity 0 ends the note
    void (*program_change)(int channel, int program);
    void (*control_change)(int channel, int control, int value);
};
// Installs a backend (null restores FluidSynth); an open synthesizer is closed first.
void set_midi_backend(const MidiBackend* backend);

extern int midi_instrument;           // 1..128, 0 not set
extern std::map<int, std::string> midi_instruments;
extern int midi_volume;               // 127
extern int midi_signal_note;          // 88
extern int midi_code_method;          // 1
extern double midi_tempo;             // 0.15 s between notes

void midi_open();
void midi_close();
void midi_note(int note, int velocity);
void midi_click();
bool midi_is_open();
// The note of a play word: a number, or a name a..g with # or b and an octave digit (c4 = 60);
// -1 after "!invalid note `%s'".
int note_from_word(const char* word, int number);
// Reads the instrument names, once per run, from doc/midi.txt (two programs a line).
void load_midi_instruments();
// The instrument lines read from a stream (the loader's parsing, shared with the tests).
void parse_midi_instrument_lines(const char* text, std::map<int, std::string>* out);
// The direction class (0..5 for +x +y +z -x -y -z) of a vector: the largest dot product, first wins.
int direction_class(double x, double y, double z);

void register_say_play_commands();
