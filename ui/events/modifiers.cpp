// Owns the modifier override of synthetic input events; GLUT is asked only while the view window
// is live (freeglut aborts when called without a display).
#include "ui/events/modifiers.h"

#include <GL/freeglut.h>

#include "ui/windows/windows.h"

static int modifier_override = -1;

int current_modifiers() {
    if (modifier_override >= 0) return modifier_override;
    if (!view_window_live()) return 0;
    return glutGetModifiers();
}
void set_modifier_override(int modifiers) { modifier_override = modifiers; }
