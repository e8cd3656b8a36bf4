// Scene elements the view frame draws around the knot, each behind its own switch: the special
// elements, the information overlay, the clip plane, the accumulation buffer and the background
// image (the accumulation buffer has its own file).
#pragma once
#include "render/stereo/accumulation.h"
#include "render/lighting/background_image.h"
#include "render/overlays/info_overlay.h"
#include "render/overlays/specials.h"

extern int clip_enabled;              // GL clip plane 0 is on while the scene is drawn

// The user clip plane follows the view: every change of the view rotation, pan or zoom re-applies it.
void apply_clip_plane();
