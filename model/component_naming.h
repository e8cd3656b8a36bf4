// Naming the current knot and its components: the name command.
#pragma once

// The name command's body with its first two words and the number of words: listing, reset (also
// "init"), the knot's name, COMPONENT NAME, and automatic naming from a prefix ("auto PREFIX").
// Does nothing when the knot has no components.
void name_knot_or_component(const char* word1, const char* word2, int count);

void register_component_naming_commands();
