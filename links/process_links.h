// What the rest of the program asks of the process links: the shared-memory twin
// (the notification names are the notify module's, links/notify.h).
#pragma once

// Starts the shared-memory twin; returns 1 in the process that goes on with the start-up, or 0
// (with a message) when no twin can be started.
int shm_start_twin();
