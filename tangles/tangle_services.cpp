// Tangle services used by other subsystems: rational knots by fraction and the tangle views.
#include "tangles/tangle_services.h"

#include "core/output.h"
#include "core/parameters.h"

static void (*fraction_loader)(const char* text) = nullptr;
void install_load_knot_by_fraction(void (*load)(const char* text)) { fraction_loader = load; }
void load_knot_by_fraction(const char* text) {
    if (fraction_loader)
        fraction_loader(text);
    else
        report_message("!rational knots are not available yet");
}
