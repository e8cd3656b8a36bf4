// Speech stand-in: runs the system's speech program with the message as one argv element, so no
// text is ever read by a shell or by the command executor. Silent when no program exists.
#include "core/platform/speech.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/platform/platform.h"
#include "core/runtime.h"

extern char** environ;

static std::vector<pid_t> speech_children;
static std::string found_program;

const char* find_speech_program() {
    static const char* const kPrograms[] = {"espeak-ng", "espeak", "spd-say"};
    for (const char* name : kPrograms)
        if (find_program(name, &found_program)) return found_program.c_str();
    return nullptr;
}

// Collects children that have finished, so a long session keeps no zombies.
static void reap_finished_speech() {
    for (size_t i = 0; i < speech_children.size();) {
        int status;
        if (waitpid(speech_children[i], &status, WNOHANG) != 0) speech_children.erase(speech_children.begin() + i);
        else i++;
    }
}

pid_t speak_text(const char* text) {
    reap_finished_speech();
    if (secure_mode || !text || !*text) return 0;
    const char* program = find_speech_program();
    if (!program) return 0;
    std::string program_copy = program, text_copy = text;
    char* args[] = {&program_copy[0], &text_copy[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int rc = posix_spawn(&child, program_copy.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return 0;
    speech_children.push_back(child);
    return child;
}

void wait_for_speech() {
    for (pid_t child : speech_children) {
        int status;
        waitpid(child, &status, 0);
    }
    speech_children.clear();
}

// The macOS novelty voices have no espeak-ng twin; each gets a voice of its own so that they stay
// distinguishable.
const char* espeak_voice_for(const char* voice_name) {
    static const struct {
        const char* voice;
        const char* espeak_voice;
    } kVoiceTable[] = {
        {"Alex", "en-us+m3"},      {"Fred", "en-us+m1"},      {"Victoria", "en-us+f3"}, {"Samantha", "en-us+f2"},
        {"Agnes", "en-us+f1"},     {"Kathy", "en-us+f4"},     {"Vicki", "en-us+f5"},    {"Princess", "en-us+f2"},
        {"Junior", "en-us+m2"},    {"Ralph", "en-us+m7"},     {"Bruce", "en-us+m5"},    {"Daniel", "en-gb+m3"},
        {"Whisper", "en+whisper"}, {"Zarvox", "en+klatt"},    {"Trinoids", "en+klatt2"}, {"Bells", "en+f4"},
        {"Pipe Organ", "en+m3"},   {"Good News", "en+f3"},    {"Bad News", "en+m7"},    {"Cellos", "en+m2"},
    };
    for (const auto& v : kVoiceTable)
        if (!strcasecmp(v.voice, voice_name)) return v.espeak_voice;
    return voice_name;
}
