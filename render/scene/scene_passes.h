// The scene's drawing order, written once. Every output that draws the scene (the view window's
// frame, each eye of the stereo frames, each tile of a tiled image, the view drawn again for an
// image file) walks the one table of passes and draws the passes marked for that output, so a
// pass added or moved changes them all alike.
#pragma once

enum SceneOutput : unsigned {
    kSceneView = 1u << 0,     // the view window's frame
    kSceneStereo = 1u << 1,   // each eye of the quad-buffer, anaglyph and side-by-side frames
    kSceneTiles = 1u << 2,    // each tile of imtile
    kSceneCapture = 1u << 3,  // the view frame drawn again to be read back into an image file
};

struct ScenePass {
    const char* name;
    unsigned outputs;  // the SceneOutput bits the pass is drawn for
    void (*draw)();    // render's own drawing of the pass (null: only what joined it); it and
                       // every joined drawer draw only what their own switches show
};

// What the scene pass draws: the knot draw, or the display mode's repetition of it (set by the
// frame's display functions, render/scene/frame).
extern void (*scene_function)();

// Draws the scene for one output: the view transform, the passes inside it, the matrix popped and
// the overlays in window coordinates. Clearing and presenting stay with the caller.
void draw_scene_passes(SceneOutput output);

// Pan, view rotation and scale on top of the camera, as every output applies them to the scene.
void apply_view_transform();

// The layers above draw in a pass by joining it by name when they register; the pass then calls
// them after its own drawing, in the order they joined. False for a name not in the table.
bool join_scene_pass(const char* pass, void (*draw)());
void leave_scene_pass(const char* pass, void (*draw)());
// One pass alone, for every output: the glowing frame's text objects, another view's obstacle objects.
void draw_scene_pass(const char* pass);
// Set by the layer that flies the camera: while it returns true the flight has set the view, and
// the view window leaves out its own view transform.
extern bool (*scene_view_set_elsewhere)();

// The output the view frame draws for: kSceneCapture while an image capture redraws the view.
SceneOutput view_frame_output();
// Marks the redraws of its lifetime as an image capture's.
class SceneCaptureScope {
public:
    SceneCaptureScope();
    ~SceneCaptureScope();
    SceneCaptureScope(const SceneCaptureScope&) = delete;
    SceneCaptureScope& operator=(const SceneCaptureScope&) = delete;
};
