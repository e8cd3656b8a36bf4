// What the rest of the program asks of the PostScript writer.
#pragma once

// Start-up and the reset: the first call reads the page-size table; every call restores the
// PostScript defaults through psoption command lines.
void init_psout_options();
// A PostScript picture of the view into the named file (the knot-number pictures); 1 when written.
int write_postscript_named(const char* name);
// psout, psoption (psop) and pspattern (pspat).
void register_postscript_commands();
