// Interaction modes: each mode installs its callback set on the view window, the idle callback
// among them. set_interaction_mode is the only place that installs these sets. The GLUT main loop
// calls run_idle_callback() when idle; the -stdin pump, a headless driver or a test may call it too.
#pragma once

typedef void (*IdleCallback)();

// The callbacks the view window has now (null: none). Kept here as well as given to GLUT, so the
// sets can be checked without windows.
struct ViewCallbacks {
    void (*display)();
    void (*reshape)(int width, int height);
    void (*mouse)(int button, int state, int x, int y);
    void (*motion)(int x, int y);
    void (*passive)(int x, int y);
    void (*keyboard)(unsigned char key, int x, int y);
    void (*keyboard_up)(unsigned char key, int x, int y);
    void (*special)(int key, int x, int y);
    void (*special_up)(int key, int x, int y);
};
extern ViewCallbacks view_callbacks;

// 0 view, 1 relaxation, 2 and 21 sketch, 4 tangle calculator, 8 zoo grid filling, 11 zoo grid
// filled, 12 tangle-holder selection, 13 relaxation limited by frame time, 17 Celtic knots,
// 18 tangle-analysis view, 20 reaction-path tree.
extern int interaction_mode;
extern unsigned char idle_redraw;      // mode 0 posts a redisplay after its idle command
extern unsigned char draw_panel_when_idle;

void set_interaction_mode(int mode);
// The modes whose callbacks belong to modules above this one (the sketch modes 2 and 21, the zoo
// grid's 8 and 11, the tangle-analysis view 18): the owner names its mode's entry when it
// registers, and set_interaction_mode runs it after the part every mode shares. A mode without an
// entry installs nothing of its own.
void set_mode_entry(int mode, void (*enter)());
// Installs a mode's own passive-motion callback; mode 0 takes it out again when it comes back.
void install_mode_passive_motion(void (*f)(int, int));
// Installs any idle callback (null for none).
void idleFunc(IdleCallback callback);
IdleCallback current_idle_callback();
// One idle call: runs the installed idle callback, if any. Returns 0 when none is installed.
int run_idle_callback();
// Mode 0's idle callback: runs the idle command.
void idle_function();
// Chooses the idle command of mode 0 ("none", "null", "NULL" or no word clear it) and enters mode 0.
void set_idle_function(const char* word, int count);
// The idle command of mode 0 ("" when none).
const char* current_idle_command();

// Each installs one view-window callback (and records it in view_callbacks).
void install_view_display(void (*f)());
void install_view_mouse(void (*f)(int, int, int, int));
void install_view_motion(void (*f)(int, int));
void install_view_passive_motion(void (*f)(int, int));
void install_view_keyboard(void (*f)(unsigned char, int, int));
void install_view_keyboard_up(void (*f)(unsigned char, int, int));
void install_view_special(void (*f)(int, int, int));
void install_view_special_up(void (*f)(int, int, int));

// A script's mouse binding's passive-motion hook: called with (x, window height - y); null removes
// it.
void set_passive_motion_hook(void (*hook)(int x, int y));

void register_interaction_commands();
