// Speech: the say command and say_text for the demos. The speech tool (espeak-ng for the system's
// "say") is started from an argument vector with the text as one argument after "--", never
// through a shell, so quotes, shell characters and a leading "-" are spoken as they are.
#include "interop/speech_command.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/bounded_run.h"
#include "core/platform/platform.h"
#include "core/platform/speech.h"
#include "core/reset.h"
#include "core/runtime.h"

bool speech_on = false;
bool speech_background = false;
std::string speech_voice;
std::string speech_tool = "say";

static uint64_t speech_reset_hook(uint64_t value) {
    speech_on = false;
    speech_background = false;
    return value;
}

// The tool's argument vector for a text: program, -v VOICE when set, "--", the text.
static std::vector<std::string> speech_arguments(const char* text) {
    std::vector<std::string> argv;
    if (speech_tool == "say") {
        const char* program = find_speech_program();
        argv.push_back(program ? program : "espeak-ng");
    } else {
        argv.push_back(speech_tool);
    }
    if (!speech_voice.empty()) {
        argv.push_back("-v");
        argv.push_back(speech_tool == "say" ? espeak_voice_for(speech_voice.c_str()) : speech_voice);
    }
    argv.push_back("--");
    argv.push_back(text);
    return argv;
}

void say_text(const char* text) {
    register_reset_hook(speech_reset_hook, "speech");
    if (params.verbose >= 2 && !speech_on) {
        char bg = speech_background ? '&' : ' ';
        if (speech_voice.empty()) print_format("%s  \"%s\" %c\n", speech_tool.c_str(), text, bg);
        else print_format("%s -v %s \"%s\" %c\n", speech_tool.c_str(), speech_voice.c_str(), text, bg);
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not starting `%s'", speech_tool.c_str());
        return;
    }
    std::vector<std::string> argv = speech_arguments(text);
    std::string path;
    if (!find_program(argv[0], &path)) return;  // a missing tool is silent
    argv[0] = path;
    if (speech_background) {
        spawn_detached(argv);
    } else {
        int status = 0;
        run_with_time_bound(argv, 600.0, &status);
    }
}

static int say_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    register_reset_hook(speech_reset_hook, "speech");
    const char* w = argument_word(argv, 1, argc);
    if (argc < 1) return 1;
    if (w[0] == '-') {
        if (match_abbrev(w, "-on")) {
            speech_on = true;
        } else if (match_abbrev(w, "-off")) {
            speech_on = false;
        } else if (match_abbrev(w, "-voice")) {
            if (argc < 2) report_formatted_int("!too few arguments, %d more required", 1);
            else speech_voice = argv[2];
        } else if (match_abbrev(w, "-bg")) {
            speech_background = true;
        } else if (match_abbrev(w, "-test")) {
            // nothing audible
        } else if (!std::strcmp(w, "-orb")) {
            speech_tool = "sayorb";
            speech_background = true;
        } else {
            report_formatted_string("!unknown option `%s'", w);
        }
        return 1;
    }
    if (!speech_on) return 1;
    std::string text;
    for (int k = 1; k <= argc; k++) {
        if (k > 1) text += ' ';
        text += argv[k];
    }
    if (text.size() > 799) text.resize(799);  // the 800-byte text buffer
    for (char& c : text)
        if (c == '_' || c == '`') c = ' ';
    say_text(text.c_str());
    return 1;
}

void register_speech_command() {
    register_command("say", say_command);
}
