// The command window's scroll-back; without graphics nothing is kept here.
#include "ui/console.h"

int console_column_mode = 0;

void console_text_write(const char*) {}
