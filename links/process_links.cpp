// Process links: the shared-memory twin. The twin needs the shared memory link, which this build
// does not have yet, so asking for it says so.
#include "links/process_links.h"

#include <string>

#include "core/output.h"

int shm_start_twin() {
    report_message("shared-memory twin not available in this build, running alone");
    return 0;
}
