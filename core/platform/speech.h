// Speech through the system's speech program, started with an argument vector (never a shell).
#pragma once
#include <sys/types.h>

// The first speech program found on PATH (espeak-ng, espeak, spd-say), or null when none exists.
const char* find_speech_program();
// Starts the speech program with the text as one argument and does not wait for it. Returns the
// child's process id, or 0 when nothing was started (no program, empty text, secure mode).
pid_t speak_text(const char* text);
// Waits for every speech child still running (tests, and the exit of a short run).
void wait_for_speech();
// The espeak-ng voice that stands for a voice name of the system's speech tool (the novelty voices
// of the base-sequence songs among them); a name not in the table is returned as it is.
const char* espeak_voice_for(const char* voice_name);
