// Speech settings and say_text (interop/speech_command.cpp).
#pragma once
#include <string>
#include <vector>

extern bool speech_on;           // say speaks only while set
extern bool speech_background;   // the tool is not waited for
extern std::string speech_voice;
extern std::string speech_tool;  // "say", or "sayorb" after -orb

// Speaks the text with the speech tool (see the file's comment).
void say_text(const char* text);
// The espeak-ng voice that stands for a voice name of the system's speech tool.
void register_speech_command();
