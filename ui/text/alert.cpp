// The alert box and the alert command: an alert is reported, never shown as a dialog.
#include "ui/text/alert.h"

#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/reset.h"
#include "ui/text/txt.h"

int alert_box(const char* message, const char* first, const char* second) {
    if (!message) message = "";
    if (first && second && std::strcmp(first, "OK") == 0 && std::strcmp(second, "OK") != 0) {
        report_message(message);
        return 1;
    }
    report_formatted_string("!ALERT: %s", message);
    return 0;
}

static int alert_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc >= 3 && std::strcmp(argv[2], "OK") == 0 && std::strcmp(argv[3], "OK") != 0)
        report_message(argv[1]);
    else
        report_formatted_string("!ALERT: %s", argv[1]);
    return 1;
}

void register_alert_commands() {
    register_command("alert", alert_command);
    // The text objects have no command file of their own yet; their reset is installed here.
    join_reset_place(RESET_STEP_21, txt_reset_all);
}
