// Descriptors besides standard input that the program's loops serve: a module registers a
// descriptor with its reader, and the text-mode loop (or the window timer) calls the reader
// whenever the descriptor is ready, so messages arrive between typed lines.
#pragma once

void add_input_watch(int fd, void (*ready)());
void remove_input_watch(int fd);
bool input_watches_active();
// Waits up to timeout_ms (-1: without bound) for a watched descriptor, or for standard input
// when with_stdin is set; calls the reader of each ready descriptor. True when standard input
// is ready to be read.
bool service_input_watches(int timeout_ms, bool with_stdin);
