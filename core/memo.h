// The command memo: the lines typed in the console window, recalled by a word beginning with "!"
// ("!!" the newest, "!abc" the newest line beginning "abc") and listed by the memo command.
#pragma once
#include <string>

// Called by the console window with each typed line ("memo" itself and "!..." lines are not kept).
void memo_add(const std::string& line);
// Called by the dispatcher for a command word beginning with "!".
void memo_recall(const char* word);
int memo_size();
void memo_forget_all(); // tests only: the memo is never cleared in a run

void register_memo_commands();
