// The bead walker of `play bead`: a bead that steps along the knot sounding the direction notes.
// Nothing in the program drives it yet; a driver calls midi_bead_walker_step.
#pragma once

// One step: on to the next bead, the direction note when the segment's class changed, the wait,
// and the bead marked in the view through the mark hook. False when there are no beads or the
// wait was interrupted.
// Marks the walker's bead in the view (the scenery's bead index); empty until scenery offers it.
extern void (*bead_walker_mark_bead)(int bead);
