// The export formats' shared state: the file being written, and the twist fix run before a surface
// export so that each closed tube closes without a step.
#include "export/export_services.h"

#include "core/output.h"
#include "core/parameters.h"
#include "render/colour/component_style.h"

FILE* ps_file = nullptr;

// `atw` (align the seam to twalign) is forced on for the fix when asked and always given back.
void fix_twist_for_export(int force) {
    int saved_atw = params.atw;
    if (params.smart) {
        print_text("Fixing the twist (set `smart = false' if you don't want this).\n");
        if (force) params.atw = 1;
        fix_component_twists(0, 0.0);
    }
    params.atw = saved_atw;
}
