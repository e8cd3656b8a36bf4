// The clipplane command and the clip plane's mouse handlers on the view window.
#pragma once

// Returns 1, or 0 after printing the point and the normal (no word).
void register_clip_plane_commands();
