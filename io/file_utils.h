// Small utilities shared by the load and save commands: the ring of recent save names, the word
// "knot" or "link" for their messages, and the test for names of knots kept in memory.
#pragma once
#include <string>

constexpr int kRecentSaves = 10;

// Records a saved file's name at the write position and advances it (modulo 10). The first call of
// the run starts every slot empty.
void record_recent_save(const char* name);
// Entry n back from the newest (0 the most recent, 9 the oldest kept); empty when unused or n is
// outside 0..9.
std::string recent_save_name(int n);
// Forgets every recorded name (tests and the program's reset).
void clear_recent_saves();

// "" with no components, "knot" with one, "link" with two or more.
const char* knot_or_link_word();

// Names of knots kept in memory: starting with "-", "|" or "\\", or with "." not followed by a
// second "." (while memory names are enabled).
bool is_memory_knot_name(const std::string& name);
