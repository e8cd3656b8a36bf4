// Notifications between running instances over the session bus: the notify command.
#pragma once

void register_notify_command();
// The start option -notify OWN OTHER: names this instance and its partner for the manager that
// the first notify command makes.
void setNotifyNames(const char* own, const char* other);
