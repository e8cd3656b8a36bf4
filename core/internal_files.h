// Internal files (named lists of command lines held in memory) and the parameterised read of a
// script whose "% PARAM" line names placeholders for the read command's words.
#pragma once
#include <string>

#include "core/command.h"

int create_internal_file(const std::string& name);
void close_internal_file(int number);
void append_to_internal_file(int number, const std::string& text);
void append_to_internal_file_by_name(const std::string& name, const std::string& text);
int internal_file_number(const std::string& name);
void close_internal_file_by_name(const std::string& name);
// Runs every line of the named file through the executor (lines appended meanwhile are not run).
// Returns 1, or 0 after "!can't find internal file".
int execute_internal_file(const std::string& name);
// Empties both maps; the file counter goes on (the memo store's clear calls it).
void clear_internal_files();

// read FILE VALUE...: argv[1] the file, argv[2..argc] the values.
int read_script_with_parameters(char argv[][kWordSize], int argc);
