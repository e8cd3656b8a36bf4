// Loading a knot file with no options, for the modules that only want a file's knot.
#pragma once

// load_knot_file with the name, an empty option text and a count of 1; returns its result.
int load_knot_file_plain(const char* name);
