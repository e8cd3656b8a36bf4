// The tangle command's worker and the template name suffix the conway command sets.
#pragma once
#include <string>

// Selects among template files; empty until `conway template SUFFIX`.
extern std::string template_name_suffix;

// False when word 1 ran as an operation string and an operation was refused.
bool tangle_subcommand(const char* word1, const char* word2, int value2, int argc);
