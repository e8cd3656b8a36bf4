// The one drawing-mode change commands make before an operation that needs beads to be seen.
#pragma once

// Drawing mode "smooth tubes" (1) becomes cylinders plus beads (18); any other mode stays.
void switch_smooth_tubes_to_beads();
