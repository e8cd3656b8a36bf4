// The alert box: the system has no modal dialogs, so an alert becomes a message of the reporter
// and is answered at once.
#pragma once

// Reports the message and answers: 1 (the message as a plain report) when the first button is
// exactly "OK" and the second is not; otherwise 0 after the error "!ALERT: %s".
int alert_box(const char* message, const char* first, const char* second);

// Registers the alert command (the words after it: the message, then the two button texts).
void register_alert_commands();
