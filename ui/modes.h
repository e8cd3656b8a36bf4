// Interaction modes: each mode installs its callback set on the view window, the idle callback
// among them. The GLUT main loop calls run_idle_callback() when idle; a headless driver or a test
// may call it too.
#pragma once

typedef void (*IdleCallback)();

extern int interaction_mode;           // 0 view, 1 relaxation, 13 relaxation limited by frame time
extern unsigned char idle_redraw;      // mode 0 posts a redisplay after its idle command
extern unsigned char draw_panel_when_idle;

void set_interaction_mode(int mode);
// Installs any idle callback (null for none).
void idleFunc(IdleCallback callback);
IdleCallback current_idle_callback();
// One idle call: runs the installed idle callback, if any. Returns 0 when none is installed.
int run_idle_callback();
// Mode 0's idle callback: runs the idle command.
void idle_function();
// Chooses the idle command of mode 0 ("none", "null", "NULL" or no word clear it) and enters mode 0.
void set_idle_function(const char* word, int count);

void register_interaction_commands();
