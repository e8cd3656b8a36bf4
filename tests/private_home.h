// The private homes of the gtest processes (tests/private_home.cpp).
#pragma once

// Removes, directly under base, the private homes (qx-home-PID-XXXXXX) of processes that no longer
// run: a test process that crashed never removed its own. Only real folders of this user whose
// process is gone are taken; a link is never followed. Returns how many were removed.
int sweep_stale_private_homes(const char* base);
