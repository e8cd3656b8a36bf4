// Process links: the shared-memory twin and the notification names. The twin needs the shared
// memory link, which this build does not have yet, so asking for it says so.
#include "links/process_links.h"

#include <string>

#include "core/output.h"

static std::string notify_names[2];

int shm_start_twin() {
    report_message("shared-memory twin not available in this build, running alone");
    return 0;
}

void setNotifyNames(const char* own, const char* partner) {
    notify_names[0] = own ? own : "";
    notify_names[1] = partner ? partner : "";
}

const char* notify_name(int partner) { return notify_names[partner ? 1 : 0].c_str(); }
