// Owns the immediate restacking of GLUT windows (X headers stay in this file: their macros clash).
#include "ui/windows/window_stacking.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

void restack_current_window(bool raise) {
    // glutSetWindow made the window's context current, so its drawable is the window itself.
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) {
        if (raise) glutPopWindow();
        else glutPushWindow();
        return;
    }
    if (raise) XRaiseWindow(display, window);
    else XLowerWindow(display, window);
    XFlush(display);
}
