// The lattice services the rest of the program reaches: the flag the general reset clears (the
// strip chart's reset lives with the chart, the tightness test with the loader).
#include "lattice/lattice_services.h"

int lattice_reset_flag = 0;
