// The plain load: the load command's worker with no options.
#include "io/plain_load.h"

#include "io/load_save.h"

int load_knot_file_plain(const char* name) { return load_knot_file(name, "", 1); }
