// Copying the traced Celtic design into the current knot: one closed component per path.
#pragma once

// Rebuilds the paths and, when the design passes the acceptance tests, replaces the current knot.
void celtic_copy_to_arena();
