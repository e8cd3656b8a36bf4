// What the rest of the program asks of the process links: the shared-memory twin
// (the notification names are the notify module's, interop/notify.h).
#pragma once

// Splits the program into the twin pair (-shm). Returns 1 in the child, which goes on as the
// graphical program; the parent never returns (it relays its standard input into the shared page
// and exits with status 102). Returns 0 with a message when no twin can be started (no graphics).
int shm_start_twin();
// Copies par0 .. par9, vscale and cyl-rad into the page's doubles 0 .. 11 (twin mode only).
void shm_write_params();
// The child's read of the page: runs the commands waiting in the five slots.
void shm_update();
void register_shm_command();

// Draws the quit and status codes and maps the page with its semaphore (the first steps of the
// start); 1 when the page exists. Returns 0 after the system's error text when it cannot be made.
int shm_make_page();
// Double index of the page (0 without a page) and the text of command slot 0 .. 4 (tests).
double shm_page_value(int index);
const char* shm_page_slot(int slot);

// The parent's handling of one input line (ends of line already removed): puts a command or a
// value into the page. Returns 1 when the loop ends after this line ("/quit", or the child quit).
int shm_parent_line(const char* line);
