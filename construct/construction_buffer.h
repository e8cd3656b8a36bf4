// The construction buffer: room for the beads and components a constructor is about to add.
#pragma once

// Makes sure the knot can take the new beads and components (counted from an empty knot when
// replace is set), growing the arrays; 1 when the room is there, 0 after a report. The knot is
// never changed.
int reserve_for_construction(int beads, int components, int replace);
