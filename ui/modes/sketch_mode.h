// Sketch mode: freehand beads in the drawing plane with alternating crossings, the Sketch page's
// actions and the sketch keys.
#pragma once

extern int sketch_component_beads;  // beads of the component being drawn; 0: the next starts one

void leave_sketch_mode();
void make_link_component_while_sketching(int closed);
void undo_last_bead_drawn();
void register_sketch_commands();
