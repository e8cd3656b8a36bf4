// Owns the table of scene passes and the walk that draws it for one output. The passes of the
// layers above render are reached through the scene hooks; each pass tests its own switch.
#include "render/scene/scene_passes.h"

#include <GL/freeglut.h>
#include <cstring>

#include "core/parameters.h"
#include "dna/dna_services.h"
#include "model/view_matrix.h"
#include "render/colour/materials.h"
#include "render/overlays/clip_plane.h"
#include "render/overlays/scene_extras.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/scene/scene_hooks.h"

namespace {

constexpr unsigned kViewAndCapture = kSceneView | kSceneCapture;
constexpr unsigned kEveryOutput = kSceneView | kSceneStereo | kSceneTiles | kSceneCapture;

int capture_depth = 0;
bool clip_plane_loaded = false;  // clip plane 0 was enabled by this walk and is disabled by it

// A camera flight sets the view itself; only the view window follows it.
void view_transform_unless_flying() {
    glPushMatrix();
    if (!(scene_hooks.camera_flying && scene_hooks.camera_flying())) apply_view_transform();
}

void view_transform() {
    glPushMatrix();
    apply_view_transform();
}

// Loaded right after the view transform, so the plane stays fixed in knot coordinates.
void clip_plane_on() {
    clip_plane_loaded = clip_enabled != 0;
    if (clip_plane_loaded) load_clip_plane_in_scene();
}

void clip_plane_off() {
    if (clip_plane_loaded) glDisable(GL_CLIP_PLANE0);
    clip_plane_loaded = false;
}

void dna_looping_before() {
    if (sphere_display_flags) dna_looping_predraw();
}

void dna_looping_after() {
    if (sphere_display_flags) draw_dna_looping();
}

void scene() { scene_function(); }

void silhouette() {
    if (silhouette_on) draw_silhouette_edges();
}

void viewport_overlays() { call_scene_hook(scene_hooks.draw_viewport_overlays); }
void aggregation() { call_scene_hook(scene_hooks.draw_dla); }
void selection_overlay() { call_scene_hook(scene_hooks.draw_selection_overlay); }
void scenery() { call_scene_hook(scene_hooks.draw_scenery); }
void blocks() { call_scene_hook(scene_hooks.draw_blocks); }
void pop_view_transform() { glPopMatrix(); }
void text_objects() { call_scene_hook(scene_hooks.draw_txt_overlay); }
void view_strings() { call_scene_hook(scene_hooks.draw_view_strings); }

// Stereo draws neither the clip plane nor the silhouette, viewport overlays and DNA hooks; tiles
// are clipped like the view they enlarge but leave out its silhouette, viewport overlays, DNA
// hooks, aggregation and view strings.
const ScenePass kPasses[] = {
    {"view transform, or the camera flight", kViewAndCapture, view_transform_unless_flying},
    {"view transform", kSceneStereo | kSceneTiles, view_transform},
    {"clip plane on", kViewAndCapture | kSceneTiles, clip_plane_on},
    {"DNA looping before the scene", kViewAndCapture, dna_looping_before},
    {"scene", kEveryOutput, scene},
    {"silhouette", kViewAndCapture, silhouette},
    {"DNA looping", kViewAndCapture, dna_looping_after},
    {"specials", kEveryOutput, draw_specials},
    {"viewport overlays", kViewAndCapture, viewport_overlays},
    {"aggregation", kViewAndCapture | kSceneStereo, aggregation},
    {"selection overlay", kEveryOutput, selection_overlay},
    {"scenery", kEveryOutput, scenery},
    {"blocks", kEveryOutput, blocks},
    {"clip plane off", kViewAndCapture | kSceneTiles, clip_plane_off},
    {"view transform popped", kEveryOutput, pop_view_transform},
    {"information overlay", kEveryOutput, draw_info_overlay},
    {"text objects", kEveryOutput, text_objects},
    {"view strings", kViewAndCapture, view_strings},
};

}  // namespace

// The composition the camera's cache repeats.
void apply_view_transform() {
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    double s = params.vscale;
    glScaled(nonprop_scale.x * s, nonprop_scale.y * s, nonprop_scale.z * s);
}

const ScenePass* scene_passes(int* count) {
    *count = static_cast<int>(sizeof kPasses / sizeof kPasses[0]);
    return kPasses;
}

bool scene_pass_drawn_for(const char* name, SceneOutput output) {
    for (const ScenePass& pass : kPasses)
        if (std::strcmp(pass.name, name) == 0) return (pass.outputs & output) != 0;
    return false;
}

void draw_scene_passes(SceneOutput output) {
    for (const ScenePass& pass : kPasses)
        if (pass.outputs & output) pass.draw();
}

SceneOutput view_frame_output() { return capture_depth > 0 ? kSceneCapture : kSceneView; }

SceneCaptureScope::SceneCaptureScope() { capture_depth++; }
SceneCaptureScope::~SceneCaptureScope() { capture_depth--; }
