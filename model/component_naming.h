// Naming the current knot and its components: the name command.
#pragma once
#include "model/knot_arrays.h"

// The longest component name: 20 characters from an explicit name, 21 from automatic naming.
// What naming stores, the knot file reader keeps.
constexpr int kMaxComponentNameLength = 21;
static_assert(kMaxComponentNameLength < static_cast<int>(sizeof ComponentRecord::name), "a name and its end fit the record");

// The name command's body with its first two words and the number of words: listing, reset (also
// "init"), the knot's name, COMPONENT NAME, and automatic naming from a prefix ("auto PREFIX").
// Does nothing when the knot has no components.
void name_knot_or_component(const char* word1, const char* word2, int count);

void register_component_naming_commands();
