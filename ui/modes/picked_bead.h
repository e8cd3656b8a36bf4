// The bead that the mouse edit and drag tools hold; bead renumbering carries it to its new index.
#pragma once

extern int picked_bead; // -1 when no bead is held
