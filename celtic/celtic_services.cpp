// Owns the Celtic designer's settings until the designer itself arrives; the general reset restores them.
#include "celtic/celtic_services.h"

CelticSettings celtic_settings;

void celtic_reset_defaults() { celtic_settings = CelticSettings(); }
