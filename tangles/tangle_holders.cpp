// Tangle holders: the count in use. The holders themselves come with the tangle calculator.
#include "tangles/tangle_holders.h"

#include "core/parameters.h"

int tangle_holder_count = 0;

void clear_tangle_holders() {
    tangle_holder_count = 0;
    params.dirty = 1;
}
