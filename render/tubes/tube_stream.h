// The screen's draw of a smooth tube that changed since the last frame: the component's rings go
// into a GL buffer object each frame and are drawn in one call with triangle indices kept while the
// ring layout stays the same, instead of one begin and end per face.
#pragma once
#include "mesh/tube_frames.h"

// Set to 0 to draw changed tubes face by face through the screen functions (the plain draw).
extern int tube_stream_enabled;
// Whether the bands of a changed tube may be streamed now: the screen functions are installed, the
// mesh cache is not recording and no display list is being compiled.
bool tube_stream_usable();
// Draws the faces between consecutive rings of r exactly as the face-by-face emitter would (same
// corners, same order), as one indexed draw of component's buffers. Returns the faces drawn.
int tube_stream_draw(int component, const TubeRings* r);
// Forgets every buffer (after the GL context is lost, and in tests).
void tube_stream_clear();
