// Raising and lowering the current GLUT window at once, in the order asked.
#pragma once

// freeglut defers glutPopWindow/glutPushWindow and later applies them in window-creation order, so
// "raise the panel, the command window, then the view" would leave the command window on top. On
// GLX the request goes straight to the X server on GLUT's own connection; elsewhere GLUT's calls.
void restack_current_window(bool raise);
