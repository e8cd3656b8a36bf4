// The notes and speech other modules sound (the lattice's recombination note, the savimprove click,
// the demos): a hook table filled by the sound layer at start-up; an empty slot stays silent.
#pragma once

struct SoundSignals {
    void (*open_notes)() = nullptr;                       // opens the synthesizer
    void (*close_notes)() = nullptr;
    void (*note)(int note, int velocity) = nullptr;       // note clamped to 0..114, velocity to 0..127
    void (*click)() = nullptr;                            // the signal note
    bool (*notes_on)() = nullptr;                         // the synthesizer is open
    void (*say_text)(const char* text) = nullptr;         // the speech tool with its voice settings
};
extern SoundSignals sound_signals;

inline void signal_note(int note, int velocity) {
    if (sound_signals.note) sound_signals.note(note, velocity);
}
inline void signal_click() {
    if (sound_signals.click) sound_signals.click();
}
inline bool signal_notes_on() { return sound_signals.notes_on && sound_signals.notes_on(); }
inline void signal_say_text(const char* text) {
    if (sound_signals.say_text) sound_signals.say_text(text);
}
