// What the view's mouse and keyboard handlers offer the layers above: each input event goes first
// to an outside handler (a script's), and a view change is copied to a process that shares it.
// Null means no outside handler takes input (the handler goes on) and no process shares the view.
#pragma once

struct InputHooks {
    // Each returns non-zero when the outside handler took the event; y counts from the window's bottom.
    int (*mouse)(int x, int y, int button, int state);
    int (*mouse_motion)(int x, int y);
    // A key of the view window going down (pressed 1) or up (0); escape never comes here.
    int (*key)(const char* key, int pressed, int x, int y);
    // A special key by name ("left", "F1", ..., "other") with the modifier bits.
    int (*keyboard)(const char* name, int modifiers, int x, int y);
    // Shared-memory mode (-shm): copies the parameters and the view scale to the shared page.
    void (*write_shared_params)();
};

// Constant-initialised (all null); filled at start-up.
extern InputHooks input_hooks;
