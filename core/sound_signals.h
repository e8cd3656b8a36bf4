// The notes and speech other modules sound (the lattice's recombination note, the savimprove click,
// the demos): a hook table filled by the sound layer at start-up; an empty slot stays silent.
#pragma once

struct SoundSignals {
    void (*midi_open)() = nullptr;
    void (*midi_close)() = nullptr;
    void (*midi_note)(int note, int velocity) = nullptr;  // note clamped to 0..114, velocity to 0..127
    void (*midi_click)() = nullptr;                       // the signal note
    bool (*midi_is_on)() = nullptr;                       // the synthesizer is open
    void (*say_text)(const char* text) = nullptr;         // the speech tool with its voice settings
};
extern SoundSignals sound_signals;

inline void signal_midi_note(int note, int velocity) {
    if (sound_signals.midi_note) sound_signals.midi_note(note, velocity);
}
inline void signal_midi_click() {
    if (sound_signals.midi_click) sound_signals.midi_click();
}
inline bool signal_midi_is_on() { return sound_signals.midi_is_on && sound_signals.midi_is_on(); }
inline void signal_say_text(const char* text) {
    if (sound_signals.say_text) sound_signals.say_text(text);
}
