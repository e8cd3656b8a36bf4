// Reordering and joining components: cyclic renumbering of a component's beads and joining two
// open ends into one component.
#pragma once

// Renumbers the beads of component c cyclically: with "maxx" ("minx") its bead of largest
// (smallest) x becomes the first; with an empty option the numbering shifts by n places.
void shift_component_beads(int unused, int c, const char* option, int n);
// Joins the open components that end at beads a and b into one open component running from the
// other end of a's component through a, b to the other end of b's (reversing and reordering as
// needed); false when a or b is not an end of an open component or both are in one component.
bool join_ends(int a, int b);
