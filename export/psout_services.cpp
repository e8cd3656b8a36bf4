// PostScript output defaults; the writer itself reads them once it exists.
#include "export/psout.h"

static int psout_defaults_set = 0;

void init_psout_options() { psout_defaults_set = 1; }
