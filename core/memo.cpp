// Owns the command memo: typed lines with their repeat counts, oldest first, kept for the whole run.
// A recalled line runs as a copy, so the executor's in-place cuts never shorten what is stored.
#include "core/memo.h"

#include <deque>

#include "core/command.h"
#include "core/output.h"
#include "core/strings.h"

namespace {

struct MemoEntry {
    std::string line;
    int count;
};

std::deque<MemoEntry> command_memo;
// A stored line may itself hold a recall ("echo a; !!"); past this depth a recall is refused.
constexpr int kMaxRecallDepth = 16;
int recall_depth = 0;

}  // namespace

void memo_add(const std::string& line) {
    if (line == "memo" || (!line.empty() && line[0] == '!')) return;
    if (!command_memo.empty() && command_memo.back().line == line) {
        command_memo.back().count++;
        return;
    }
    command_memo.push_back(MemoEntry{line, 1});
}

void memo_recall(const char* word) {
    if (command_memo.empty()) {
        print_text("nothing found\n");
        return;
    }
    std::string w = word;
    if (w.size() < 2) return;
    std::string line;
    if (w == "!!") {
        line = command_memo.back().line;
    } else {
        std::string prefix = w.substr(1);
        for (auto it = command_memo.rbegin(); it != command_memo.rend(); ++it)
            if (starts_with(it->line, prefix)) {
                line = it->line;
                break;
            }
        if (line.empty()) {
            print_text("nothing found\n");
            return;
        }
    }
    if (recall_depth >= kMaxRecallDepth) {
        report_message("!memo recall nested too deeply: not run");
        return;
    }
    recall_depth++;
    execute_command_line(line.c_str()); // the const overload runs a private copy
    recall_depth--;
}

int memo_size() { return static_cast<int>(command_memo.size()); }
void memo_forget_all() { command_memo.clear(); }

static int memo_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    for (const MemoEntry& e : command_memo) {
        std::string text = e.line;
        if (e.count >= 2) text += "   (" + std::to_string(e.count) + "x)";
        print_std_string(text + "\n");
    }
    return 1;
}

void register_memo_commands() { register_command("memo", memo_command); }
