// The screen's draw of a smooth tube that changed since the last frame: the component's rings go
// into a GL buffer object each frame and are drawn in one call with triangle indices kept while the
// ring layout stays the same, instead of one begin and end per face.
#pragma once
#include <cstdint>

#include "mesh/tube_frames.h"

// Set to 0 to draw changed tubes face by face through the screen functions (the plain draw).
extern int tube_stream_enabled;
extern long tube_stream_uploads;  // vertex buffers filled so far (a still tube fills none)
// Whether the bands of a changed tube may be streamed now: the screen functions are installed, the
// mesh cache is not recording and no display list is being compiled.
bool tube_stream_usable();
// Draws the faces between consecutive rings of r exactly as the face-by-face emitter would (same
// corners, same order), as one indexed draw of component's buffers. Returns the faces drawn.
int tube_stream_draw(int component, const TubeRings* r);
// A still tube is drawn again from the buffers it was streamed into. Before a component's tube is
// drawn afresh, tube_stream_expect names the key of its inputs (the mesh cache's key); when the
// stream then draws the whole tube (every face, no flat caps), the buffers are kept under that key
// with the faces and twists the draw left, and tube_stream_replay draws them again while the key
// stays the same, without meshing or uploading anything.
void tube_stream_expect(int component, uint64_t key);
bool tube_stream_replay(int component, uint64_t key, int* faces, double* best, double* test);
// After the fresh draw: the values to give back on replay (nothing is kept unless the whole tube
// was streamed since tube_stream_expect).
void tube_stream_keep(int component, int faces, double best, double test);
// Whether the component's buffers hold the rings of the tube of this key: drawn afresh (an open
// tube, whose flat caps the emitter draws), the bands are then drawn from them without an upload,
// and the tube needs no recorded mesh.
bool tube_stream_holds(int component, uint64_t key);
// Forgets every buffer (after the GL context is lost, and in tests).
void tube_stream_clear();
