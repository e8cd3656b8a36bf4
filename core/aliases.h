// User aliases: command words that stand for command lines with numbered argument slots ($0, $1 ...).
// The dispatcher asks this table before the command registry, so an alias can hide a command.
#pragma once
#include <string>
#include <vector>

#include "core/command.h"

// mode 1 (dispatch): when argv[0] is an alias, runs its expansion and returns true; else false.
// mode 0: the body of the alias command (always false). The first call adds ".sketch-complete".
bool expand_alias_command(int mode, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
void alias_set(const std::string& name, const std::string& definition, bool temporary);
bool alias_exists(const std::string& name);
void alias_delete_prefix(const std::string& prefix); // an empty prefix removes none
// Reset hook: drops the temporary aliases (-e or a name beginning with '~') and the debug trace.
void reset_aliases();
// The substitution alone: $N (N < argc) becomes argument word N; the highest matching number wins
// ($12 before $1) and the argument words themselves are never scanned again.
// With words_whole (lines from outside) each word substituted stays one word of the line.
std::string substitute_alias_arguments(const std::string& definition, const std::vector<std::string>& words,
                                       bool words_whole = false);

// Expansions nest through the executor; deeper than this an alias is refused (it would recurse).
constexpr int kMaxAliasDepth = 64;

void register_alias_commands();
