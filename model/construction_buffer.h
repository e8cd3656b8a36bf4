// The construction buffer: the one road by which new components enter the current knot. A builder
// reserves room, writes its beads after the last bead, then turns each run of beads into a component.
#pragma once

// Makes sure the knot can take the new beads and components (counted from an empty knot when replace
// is non-zero). Returns 1 when the room is there, 0 after reporting why not. Never deletes anything:
// a replacing caller empties the knot itself. Growth keeps the knot exactly as it was.
int reserve_for_construction(int new_beads, int new_components, int replace);

// Turns the n beads written at bead_count .. bead_count + n - 1 into a new last component (closed
// when closed is 1). Checks nothing: the caller has reserved the room.
void append_component(int n, int closed);

// Makes the beads 0 .. n-1 the knot's only component (no component when n < 1) and links them.
// Record 0 keeps its look and its closed word: the caller says open or closed where it knows.
void make_one_component(int n);

// The opening every ordinary constructor shares: reserve with the `new` setting, store the undo
// snapshot and, when `new` is set, empty the knot. Returns 0 (nothing changed) when the room was refused.
int begin_construction(int new_beads, int new_components);

// Restores the line settings (direction, from and to points, trim, bead-count bounds); a reset hook.
void reset_construction_settings();
