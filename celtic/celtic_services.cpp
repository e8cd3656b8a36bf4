// Owns the Celtic designer's settings; the general reset restores the resettable ones.
#include "celtic/celtic_services.h"

CelticSettings celtic_settings;
CelticOptions celtic_options;

void celtic_reset_defaults() { celtic_settings = CelticSettings(); }
