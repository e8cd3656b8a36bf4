// The XRandR stand-in for the platform's screen list. Opens its own short connection to the display
// named by DISPLAY, so it works with or without GLUT's windows.
#include "core/platform/screens.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <cstdlib>

bool list_display_rects(std::vector<DisplayRect>* out) {
    out->clear();
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5; asking an older server would be a protocol error, which ends
    // the program under Xlib's default handler, so the caller falls back instead.
    if (XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; monitors && i < count; i++)
            out->push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
        if (monitors) XRRFreeMonitors(monitors);
    }
    XCloseDisplay(display);
    return !out->empty();
}
