// The modifier keys of the input event being handled, read by every handler of the view, the panel
// and the command window alike.
#pragma once

// The modifier keys of the current input event (GLUT_ACTIVE_SHIFT, _CTRL, _ALT bits). Reads
// glutGetModifiers, unless a value was set with set_modifier_override (-1 reads GLUT again), so
// synthetic events in tests carry modifiers too.
int current_modifiers();
void set_modifier_override(int modifiers);
