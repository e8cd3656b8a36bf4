// Knot sound files: the single-component knot traced once per cycle of a base frequency, its x
// driving the left channel and its y the right, as Sun audio (stereo) or RIFF WAVE (mono).
#pragma once
#include <string>

struct SoundSettings {
    int sample_rate = 44100;          // samples per second; no command changes it
    int format = 3;                   // 3: 16-bit Sun audio, 6: float Sun audio, 8: mono 16-bit WAVE
    bool float_samples = false;       // format 6
    double base_frequency = 261.63;   // one trace of the knot, Hz, 20 to 8000
    double max_megabytes = 30.0;      // largest file, in units of 1,000,000 bytes
    bool has_command = false;         // the command line run between cycles, when set
    std::string command;
    int command_period = 1;           // the command runs after every this many cycles
};

void register_sound_commands();
