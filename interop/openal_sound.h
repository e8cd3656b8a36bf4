// Spatial sound with OpenAL: looping mono sources at fixed places or riding on beads, the viewer
// as the listener, and the oal command. Works only with graphics on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OalSource {
    unsigned char on = 0;
    int flags = 0;              // bit value 8: attached to the knot
    int attachment_index = 0;
    int attachment_kind = 0;    // 1 a bead, 2 a component's first bead, 3 its last bead
    double fade_start = 0, fade_end = 0;  // program-clock seconds
    std::string sound_file;     // empty: none set
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float pitch = 1;
    float target_gain = 1;
    float current_gain = -1;    // -1 before the first setting
    unsigned int al_source = 0, al_buffer = 0;
};

extern bool oal_initialised;

// Reads a RIFF WAVE file of 16-bit mono PCM: the format code (AL_FORMAT_MONO16), the samples, their
// byte count and the sample rate. 0 after a "!" report; chunk and data lengths are checked against
// the file's size before anything is allocated.
int read_wav_file(const char* name, int* format, std::vector<uint8_t>* data, int* size, int* frequency);
// The effective gain at time now of a source with this target and fade (linear ramp from 0).
double faded_gain(double target, double fade_start, double fade_end, double now);
// The relaxation's sound slot: oal_update_sources while oal_active is set.
void oal_relaxation_step();
// The test word "openal" of the test command.
void oal_test_stub();
// The program's reset: closes OpenAL while it is active and not persistent.
void register_oal_commands();
