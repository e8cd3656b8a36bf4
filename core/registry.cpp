// The command registry and dispatcher: modules register their words with synonyms; dispatch
// expands aliases, applies one-command output redirection, answers "?" with help (unless the command
// has its own "?" form), and calls handlers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <strings.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "core/aliases.h"
#include "core/closed_world.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/memo.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/strings.h"

namespace {

// A registered word. Its text and the whole registration list live in the registry's own store,
// which is never given back: the words are needed until the process ends.
struct CommandEntry {
    std::string_view word;
    const char* synonyms;
    CommandHandler handler;
    int use_count;
    bool own_question_form;
    ClosedWorldRule closed_world;
};

// The words by exact text: the entries in registration order (a word registered again takes over
// its old entry) and an open-addressing index over them. Start-up registers some 560 words; one
// table reserved for them costs a few pages where a node and strings per word cost dozens.
class CommandTable {
public:
    CommandTable() {
        entries_.reserve(kReservedEntries);
        slots_.assign(kInitialSlots, kEmptySlot);
    }

    CommandEntry* find(std::string_view word) {
        size_t mask = slots_.size() - 1;
        for (size_t i = hash(word) & mask;; i = (i + 1) & mask) {
            int32_t at = slots_[i];
            if (at == kEmptySlot) return nullptr;
            if (entries_[static_cast<size_t>(at)].word == word) return &entries_[static_cast<size_t>(at)];
        }
    }

    void put(const CommandEntry& entry) {
        if (CommandEntry* old = find(entry.word)) {
            *old = entry;
            return;
        }
        if (2 * (entries_.size() + 1) > slots_.size()) grow();
        entries_.push_back(entry);
        insert_index(static_cast<int32_t>(entries_.size() - 1));
    }

    std::vector<CommandEntry>& entries() { return entries_; }

    // A private copy of a registration list: callers may pass text they later change or free. A
    // list registered again (tests register everything once per case) keeps its first copy.
    const char* store_text(const char* text) {
        const char* comma = std::strchr(text, ',');
        std::string_view first(text, comma ? static_cast<size_t>(comma - text) : std::strlen(text));
        if (const CommandEntry* old = find(first))
            if (std::strcmp(old->synonyms, text) == 0) return old->synonyms;
        size_t n = std::strlen(text) + 1;
        if (n > store_left_) {
            size_t block = n > kStoreBlock ? n : kStoreBlock;
            store_blocks_.emplace_back(new char[block]);
            store_next_ = store_blocks_.back().get();
            store_left_ = block;
        }
        char* copy = store_next_;
        std::memcpy(copy, text, n);
        store_next_ += n;
        store_left_ -= n;
        return copy;
    }

private:
    static constexpr size_t kReservedEntries = 640;
    static constexpr size_t kInitialSlots = 2048;  // a power of two, at most half full
    static constexpr size_t kStoreBlock = 8192;
    static constexpr int32_t kEmptySlot = -1;

    static size_t hash(std::string_view word) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : word) h = (h ^ c) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }

    void insert_index(int32_t at) {
        size_t mask = slots_.size() - 1;
        size_t i = hash(entries_[static_cast<size_t>(at)].word) & mask;
        while (slots_[i] != kEmptySlot) i = (i + 1) & mask;
        slots_[i] = at;
    }

    void grow() {
        slots_.assign(slots_.size() * 2, kEmptySlot);
        for (size_t k = 0; k < entries_.size(); k++) insert_index(static_cast<int32_t>(k));
    }

    std::vector<CommandEntry> entries_;
    std::vector<int32_t> slots_;
    std::vector<std::unique_ptr<char[]>> store_blocks_;  // every block stays: entries point into them
    char* store_next_ = nullptr;
    size_t store_left_ = 0;
};

// Made on first use and never destroyed: nothing after exit looks words up, and taking the table
// apart was a measurable part of every exit.
CommandTable& command_registry() {
    static CommandTable* table = new CommandTable;
    return *table;
}

std::map<std::string, std::set<std::string>> unknown_command_tally;
std::string last_button_name;
CommandHelpReader help_page_reader = nullptr;

constexpr size_t kMaxTally = 102;

}  // namespace

int unknown_command_refusals = 0;

int command_result = 1;
int registration_count = 0;

void set_last_button_name(const char* name) { last_button_name = name ? name : ""; }

// The list is cut at every comma; an empty piece registers the empty word, as it always has.
void register_command(const char* list, CommandHandler handler, ClosedWorldRule rule) {
    registration_count++;
    CommandTable& table = command_registry();
    const char* synonyms = table.store_text(list);
    const char* start = synonyms;
    while (true) {
        const char* comma = std::strchr(start, ',');
        size_t length = comma ? static_cast<size_t>(comma - start) : std::strlen(start);
        table.put(CommandEntry{std::string_view(start, length), synonyms, handler, 0, false, rule});
        if (!comma) break;
        start = comma + 1;
    }
}

// Whether word matches one of the "|"-separated keywords as a refusal must: as an abbreviation, an
// extension, or by its first three letters (handlers differ in how much of a keyword they read).
static bool closed_world_word_matches(const char* word, const char* keywords) {
    if (!word || !*word || !keywords) return false;
    size_t wl = std::strlen(word);
    for (const std::string& k : split_string("|", keywords, false)) {
        if (k.empty()) continue;
        size_t n = std::min(wl, k.size());
        // Abbreviation or extension: the shorter is a prefix of the longer.
        if (strncasecmp(word, k.c_str(), n) == 0) return true;
        if (wl >= 3 && k.size() >= 3 && strncasecmp(word, k.c_str(), 3) == 0) return true;
    }
    return false;
}

// The refusal a line of this command meets in the closed world ("" when it may run there).
static std::string closed_world_refusal(const char* word, char argv[][kWordSize], int argc) {
    const CommandEntry* entry = command_registry().find(word);
    if (!entry) return "";
    const ClosedWorldRule& rule = entry->closed_world;
    if (!rule.open) return word;
    if (rule.refused_words && argc >= 1 && closed_world_word_matches(argv[1], rule.refused_words))
        return std::string(word) + " " + argv[1];
    if (rule.refused_form) {
        const char* form = rule.refused_form(argv, argc);
        if (form) return std::string(word) + " " + form;
    }
    return "";
}

void register_question_form(const char* list) {
    for (const std::string& w : split_string(",", list, false))
        if (CommandEntry* entry = command_registry().find(w)) entry->own_question_form = true;
}

bool command_exists(const char* word) { return command_registry().find(word) != nullptr; }

std::string command_synonyms(const char* word) {
    const CommandEntry* entry = command_registry().find(word);
    return entry ? std::string(entry->synonyms) : std::string();
}

CommandHelpReader install_command_help(CommandHelpReader show) {
    CommandHelpReader previous = help_page_reader;
    help_page_reader = show;
    return previous;
}

// The pages belong to the help window's module; a build without it says so rather than staying
// silent.
static void show_command_help(const char* word) {
    if (help_page_reader)
        help_page_reader(word);
    else
        report_message("!no help pages in this build");
}

bool lookup_and_call_command(const char* word, char argv[][kWordSize], int* ints, double* doubles,
                             unsigned char* types, int argc) {
    if (word[0] == '!') {
        std::string w = word;
        memo_recall(w.c_str());
        return true;
    }
    command_result = 1;
    CommandEntry* entry = command_registry().find(word);
    if (!entry) {
        if (word[0] != '~' && unknown_command_tally.size() < kMaxTally && !last_button_name.empty())
            unknown_command_tally[word].insert(last_button_name);
        return false;
    }
    if (argc == 1 && std::strcmp(argv[1], "?") == 0 && !entry->own_question_form) {
        std::string w = word;
        show_command_help(w.c_str());
        return true;
    }
    // In the closed world only what the registration opens runs; the one refusal names the command
    // (or its refused form) so that the sender can see what was not done.
    if (in_closed_world()) {
        std::string refused = closed_world_refusal(word, argv, argc);
        if (!refused.empty()) {
            report_formatted_string("!closed world: `%s' is not allowed here", refused.c_str());
            return true;
        }
    }
    entry->use_count++;
    // The handler may register words (a plug-in, a Lua command), which can move the entries.
    CommandHandler handler = entry->handler;
    handler(argv, ints, doubles, types, argc);
    return true;
}

int dispatch_command(char* line, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (expand_alias_command(1, argv, ints, doubles, types, argc)) return 1;

    FILE* saved_echo = echo_stream;
    FILE* target = nullptr;
    bool own_file = false;
    if (argc >= 2 && (std::strcmp(argv[argc - 1], ">") == 0 || std::strcmp(argv[argc - 1], ">>") == 0)) {
        if (in_closed_world()) {
            report_formatted_string("!closed world: `%s' is not allowed here", argv[argc - 1]);
            return 1;
        }
        FILE* f = nullptr;
        std::string name = argv[argc];
        if (open_file_on_search_path(name.c_str(), argv[argc - 1][1] ? "a" : "w", &f) && f) {
            target = f;
            own_file = true;
            argc -= 2;
            if (params.Debug) std::printf("opened file %s for echo\n", name.c_str());
        }
    } else if (argc >= 1 && std::strcmp(argv[argc], ">") == 0) {
        target = stdout;
        argc -= 1;
        if (params.Debug) std::printf("using `stdout' for command echo");
    }
    if (target) echo_stream = target;

    double start = 0;
    if (params.verbose >= 3) store_session_time(&start);
    command_result = 1;
    std::string word = argv[0];
    if (!lookup_and_call_command(word.c_str(), argv, ints, doubles, types, argc)) {
        std::snprintf(text_buffer, sizeof text_buffer, "!unknown command: `%s'", word.c_str());
        unknown_command_refusals++;
        report_message(text_buffer);
    }
    if (target) {
        echo_stream = saved_echo;  // a failed close is reported where the line's output went before
        if (own_file) std::fclose(target);
        else std::fflush(stdout);
    }
    if (params.verbose >= 3) {
        std::snprintf(message_buffer, sizeof message_buffer, "T = %.2f\n", elapsed_seconds() - start);
        print_text(message_buffer);
    }
    check_if_redraw_needed();
    return command_result;
}

// cdinfo [all]: the commands used so far (or all) with their use counts, listed by word so that
// the listing reads the same on every run.
static int cdinfo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    bool all = argc >= 1 && std::strcmp(argv[1], "all") == 0;
    std::vector<const CommandEntry*> listed;
    for (const CommandEntry& e : command_registry().entries())
        if (all || e.use_count != 0) listed.push_back(&e);
    std::sort(listed.begin(), listed.end(),
              [](const CommandEntry* a, const CommandEntry* b) { return a->word < b->word; });
    for (const CommandEntry* e : listed)
        print_std_string(std::string(e->word) + " " + std::to_string(e->use_count) + " " + e->synonyms + "\n");
    print_std_string(std::to_string(registration_count) + " commands (" + std::to_string(command_registry().entries().size()) +
                     " with aliases)\n");
    if (!unknown_command_tally.empty()) {
        print_text("\nunknown commands:\n");
        for (const auto& kv : unknown_command_tally) {
            std::string line = kv.first + ":";
            bool first = true;
            for (const std::string& b : kv.second) {
                line += first ? " " : ", ";
                line += b;
                first = false;
            }
            print_std_string(line + "\n");
        }
    }
    return 1;
}

static int cdclear_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    for (CommandEntry& e : command_registry().entries()) e.use_count = 0;
    unknown_command_tally.clear();
    return 1;
}

static int cheapo_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    params.nsegments = params.chnseg;
    params.ncurve = params.chncur;
    return 1;
}

static int luxo_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    params.nsegments = params.lxnseg;
    params.ncurve = params.lxncurve;
    return 1;
}

static int qxpid_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_formatted_int("%d\n", static_cast<int>(getpid()));
    return 1;
}

static int wand_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int joy_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("no joy found\n");
    return 1;
}

static int while_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!not implemented yet!");
    return 1;
}

void register_registry_commands() {
    register_command("cheapo", cheapo_command);
    register_command("luxo", luxo_command);
    register_command("QXpid", qxpid_command);
    register_command("wand", wand_command);
    register_command("joy", joy_command);
    register_command("while", while_command);
    register_command("do", while_command);
}

void register_dispatch_statistics_commands() {
    register_command("cdinfo", cdinfo_command);
    register_command("cdclear", cdclear_command);
}
