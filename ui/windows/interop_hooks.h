// What the view's mouse and keyboard handlers offer the scripting, sound and process links (the interop layer): each input
// event goes first to the script's handler, and a view change is copied to the twin instance.
// Null means no script handles input (the handler goes on) and no twin shares the view.
#pragma once

struct LinkHooks {
    // Each returns non-zero when the script handled the event; y counts from the window's bottom.
    int (*mouse)(int x, int y, int button, int state);
    int (*mouse_motion)(int x, int y);
    // A key of the view window going down (pressed 1) or up (0); escape never comes here.
    int (*key)(const char* key, int pressed, int x, int y);
    // A special key by name ("left", "F1", ..., "other") with the modifier bits.
    int (*keyboard)(const char* name, int modifiers, int x, int y);
    // Twin-instance mode: copies the parameters and the view scale to the shared page.
    void (*write_shared_params)();
};

// Constant-initialised (all null); the interop layer's functions are installed by app/.
extern LinkHooks link_hooks;
