// Owns the alias table: definitions, the temporary flag, the expansion trace and the nesting bound.
// Expansion copies the argument words first: the expanded line overwrites the argument record.
#include "core/aliases.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/closed_world.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/module_state.h"

namespace {

struct AliasEntry {
    std::string definition;
    unsigned char temporary;
};

// Ordered by name, so a listing reads the same on every run.
std::map<std::string, AliasEntry> alias_table;
bool aliasDebug = false;
bool builtin_aliases_added = false;
int alias_depth = 0;

void add_builtin_aliases() {
    if (builtin_aliases_added) return;
    builtin_aliases_added = true;
    alias_set(".sketch-complete", "nop", false);
}

// Braces stand for double quotes inside a quoted definition.
std::string braces_to_quotes(std::string text) {
    for (char& c : text)
        if (c == '{' || c == '}') c = '"';
    return text;
}

}  // namespace

void alias_set(const std::string& name, const std::string& definition, bool temporary) {
    alias_table[name] = AliasEntry{definition, static_cast<unsigned char>(temporary ? 1 : 0)};
}

bool alias_exists(const std::string& name) { return alias_table.count(name) != 0; }

void alias_delete_prefix(const std::string& prefix) {
    if (prefix.empty()) return;
    for (auto it = alias_table.begin(); it != alias_table.end();) {
        if (starts_with(it->first, prefix)) it = alias_table.erase(it);
        else ++it;
    }
}

static void alias_clear() { alias_table.clear(); }

static void alias_list(const std::string& filter) {
    std::string text;
    int count = 0;
    for (const auto& kv : alias_table) {
        if (!filter.empty() && !starts_with(kv.first, filter)) continue;
        text += kv.first + " \"" + kv.second.definition + "\"";
        if (kv.second.temporary) text += " (e)";
        text += "\n";
        count++;
    }
    text += pluralize(count, "alias") + "\n";
    print_std_string(text);
}

void reset_aliases() {
    for (auto it = alias_table.begin(); it != alias_table.end();) {
        if (it->second.temporary) it = alias_table.erase(it);
        else ++it;
    }
    aliasDebug = false;
}

std::string substitute_alias_arguments(const std::string& definition, const std::vector<std::string>& words,
                                       bool words_whole) {
    const int argc = static_cast<int>(words.size());
    std::string out;
    bool quoted = false;  // inside double quotes of the definition at this point
    size_t i = 0;
    while (i < definition.size()) {
        if (definition[i] != '$') {
            if (definition[i] == '"') quoted = !quoted;
            out += definition[i++];
            continue;
        }
        size_t d = i + 1;
        while (d < definition.size() && definition[d] >= '0' && definition[d] <= '9') d++;
        // The longest run of digits that spells a pattern "$N" with N < argc: a pattern is written
        // without leading zeros, so "$01" can only be "$0" followed by "1".
        int taken = -1, len = 0;
        for (size_t k = d - (i + 1); k >= 1 && taken < 0; k--) {
            std::string digits = definition.substr(i + 1, k);
            if (digits.size() > 1 && digits[0] == '0') continue;
            if (digits.size() > 9) continue;
            int n = std::stoi(digits);
            if (n < argc) {
                taken = n;
                len = static_cast<int>(k);
            }
        }
        if (taken < 0) {
            out += '$';
            i++;
            continue;
        }
        if (words_whole) {
            // The word stays one word: no quote of its own, and quoted where a blank, ';' or '%'
            // would cut it or start another command.
            std::string w;
            for (char c : words[static_cast<size_t>(taken)])
                if (c != '"') w += c;
            bool cuts = w.find_first_of(" ;%") != std::string::npos || w.empty();
            out += !quoted && cuts ? "\"" + w + "\"" : w;
        } else {
            out += words[static_cast<size_t>(taken)];
        }
        i += 1 + static_cast<size_t>(len);
    }
    return out;
}

// Substitutes the argument words (argv[1..argc]) into the definition and runs the result.
static void run_alias(const std::string& definition, char argv[][kWordSize], int argc) {
    std::vector<std::string> words;
    for (int k = 1; k <= argc; k++) words.emplace_back(argv[k]);
    if (aliasDebug) {
        std::printf("%s\n npar is %d\n>>>>\n", definition.c_str(), argc);
    }
    // A line from outside may not split into more commands than its alias spells.
    std::string line = substitute_alias_arguments(definition, words, in_closed_world());
    if (aliasDebug) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    execute_command_line(line.c_str());
}

bool expand_alias_command(int mode, char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    add_builtin_aliases();
    if (mode == 1) {
        auto it = alias_table.find(argv[0]);
        if (it == alias_table.end()) return false;
        std::string name = argv[0];
        if (alias_depth >= kMaxAliasDepth) {
            report_format("!alias `%.200s' nested more than %d deep: not expanded", name.c_str(), kMaxAliasDepth);
            return true;
        }
        std::string definition = it->second.definition;
        alias_depth++;
        run_alias(definition, argv, argc);
        alias_depth--;
        return true;
    }

    if (argc == 0) {
        alias_list("");
        return false;
    }
    std::string first = argv[1];
    if (first == "-debug") {
        if (argc == 2) aliasDebug = ints[1] != 0;
        print_text(aliasDebug ? "aliasDebug is on\n" : "aliasDebug is off\n");
        return false;
    }
    // Defining, deleting or clearing aliases changes what the user's later command words run.
    bool changes_table = (argc == 1 && first == "-init") || argc == 2 || (argc == 3 && first == "-e");
    if (changes_table && file_command_mode) {
        report_message("!secure mode: no aliases from a knot file");
        return false;
    }
    if (argc == 1) {
        if (first == "-init") alias_clear();
        else if (first == "-sort" || first == "-map") {
        } else alias_list(first);
    } else if (argc == 2) {
        if (first == "-d") alias_delete_prefix(argv[2]);
        else alias_set(first, braces_to_quotes(argv[2]), first[0] == '~');
    } else if (argc == 3) {
        if (first == "-e") alias_set(argv[2], braces_to_quotes(argv[3]), true);
    }
    return false;
}

static int alias_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    expand_alias_command(0, argv, ints, doubles, types, argc);
    return 1;
}

void register_alias_commands() { register_command("alias", alias_command); }

namespace {
const bool aliases_registered =
    register_module_state("temporary aliases", nullptr, nullptr, RESET_STEP_5, reset_aliases);
}  // namespace
