// Component-level construction services: shifted copies of components.
#pragma once

// "all" copies every component present at the start (copies are not copied again), "last" the
// last one, anything else component `index`; then spreads the hues when auto-colour is set.
void duplicate_components(const char* word, int index, int argc);
