// Sketch mode: freehand beads in the drawing plane with alternating crossings, the Sketch page's
// actions and the sketch keys.
#pragma once

extern int sketch_component_beads;  // beads of the component being drawn; 0: the next starts one

void leave_sketch_mode();
void make_link_component_while_sketching(int closed);
void undo_last_bead_drawn();
// Sketch modes: modifiers pan (CTRL), zoom (ALT), move (SHIFT+CTRL) or scale (SHIFT+ALT) the
// drawing; a plain press starts a stroke.
void process_mouse_sketch(int button, int state, int x, int y);
void process_mouse_drag_sketch(int x, int y);
void register_sketch_commands();
