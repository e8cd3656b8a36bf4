// The command window's scroll-back as the rest of the program sees it.
#pragma once

// Appends text to the command window's scroll-back (no-op until the window exists).
void console_text_write(const char* text);
// While set, a full parameter listing pads lines into 30-column cells.
extern int console_column_mode;
