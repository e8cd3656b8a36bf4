// User aliases. The table is empty until the alias command fills it.
#include "core/aliases.h"

bool expand_alias_command(int, char[][kWordSize], int*, double*, unsigned char*, int) { return false; }
