// No plug-in knots exist yet, so there is nothing to draw.
#include "model/drawing_flags.h"

void drawKnotNew() {}
