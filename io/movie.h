// Movies: named sequences of Knot frames, loaded from movie files (native knot files back to
// back) or added from the current knot, and played forwards, backwards or tweened from the idle slot.
#pragma once
#include <string>
#include <vector>

#include "model/knot.h"

struct Movie {
    std::vector<Knot> frames;   // numbered from 1 in show and in messages
    std::string atend_command;  // run when playback of this movie ends; empty for none
    double total_time = 5.0;    // seconds for one playing of the whole movie
    bool tween = false;
    std::string name;
};

// What the movies ask of the layers above: the one idle slot (null clears it). Filled at start-up;
// until then nothing can be played.
struct MovieHooks {
    void (*set_idle_callback)(void (*callback)());
};
void install_movie_hooks(const MovieHooks& hooks);

void register_movie_commands();

// Writes the current knot as an animation hierarchy file (".anim" appended unless present).
void write_anim_file(const char* name, int count);
