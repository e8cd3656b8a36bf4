// Owns the table of scene passes, the lists of drawers that joined them and the walk that draws
// the table for one output. Render never names the layers above that draw in its passes.
#include "render/scene/scene_passes.h"

#include <GL/freeglut.h>
#include <cstring>

#include "core/parameters.h"
#include "core/runtime.h"
#include "core/subscribers.h"
#include "dna/dna_services.h"
#include "model/view_matrix.h"
#include "render/colour/materials.h"
#include "render/overlays/clip_plane.h"
#include "render/overlays/scene_extras.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/three_d_options.h"

namespace {

constexpr unsigned kViewAndCapture = kSceneView | kSceneCapture;
constexpr unsigned kEveryOutput = kSceneView | kSceneStereo | kSceneTiles | kSceneCapture;

int capture_depth = 0;
bool clip_plane_loaded = false;  // clip plane 0 was enabled by this walk and is disabled by it

// A camera flight sets the view itself; only the view window follows it.
void view_transform_unless_flying() {
    glPushMatrix();
    if (!(scene_view_set_elsewhere && scene_view_set_elsewhere())) apply_view_transform();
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

// Thick outlines: the back faces of the scene drawn again as wide black lines. Lighting goes off
// for the pass so the outlines are black whatever the materials; a file writer in force would
// receive every face a second time, so the pass is skipped then.
void silhouette() {
    if (!silhouette_on || !graphics_enabled || writer_method_active) return;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glLineWidth(static_cast<float>(4 * line_width));
    glDisable(GL_LIGHTING);
    glColor3f(0, 0, 0);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    scene_function();
    glPopAttrib();
}

void pop_view_transform() { glPopMatrix(); }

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
    {"viewport overlays", kViewAndCapture, nullptr},
    {"aggregation", kViewAndCapture | kSceneStereo, nullptr},
    {"selection overlay", kEveryOutput, nullptr},
    {"scenery", kEveryOutput, nullptr},
    {"blocks", kEveryOutput, nullptr},
    {"clip plane off", kViewAndCapture | kSceneTiles, clip_plane_off},
    {"view transform popped", kEveryOutput, pop_view_transform},
    {"information overlay", kEveryOutput, draw_info_overlay},
    {"text objects", kEveryOutput, nullptr},
    {"view strings", kViewAndCapture, nullptr},
};

constexpr int kPassCount = static_cast<int>(sizeof kPasses / sizeof kPasses[0]);
Subscribers<> joined[kPassCount];

int pass_index(const char* name) {
    for (int i = 0; i < kPassCount; i++)
        if (std::strcmp(kPasses[i].name, name) == 0) return i;
    return -1;
}

void draw_pass(int i) {
    if (kPasses[i].draw) kPasses[i].draw();
    joined[i].announce();
}

}  // namespace

void (*scene_function)() = draw_knot;
bool (*scene_view_set_elsewhere)() = nullptr;

// The composition the camera's cache repeats.
void apply_view_transform() {
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    double s = params.vscale;
    glScaled(nonprop_scale.x * s, nonprop_scale.y * s, nonprop_scale.z * s);
}

void draw_scene_passes(SceneOutput output) {
    for (int i = 0; i < kPassCount; i++)
        if (kPasses[i].outputs & output) draw_pass(i);
}

bool join_scene_pass(const char* pass, void (*draw)()) {
    int i = pass_index(pass);
    if (i < 0) return false;
    joined[i].join(draw);
    return true;
}

void leave_scene_pass(const char* pass, void (*draw)()) {
    int i = pass_index(pass);
    if (i >= 0) joined[i].leave(draw);
}

void draw_scene_pass(const char* pass) {
    int i = pass_index(pass);
    if (i >= 0) draw_pass(i);
}

SceneOutput view_frame_output() { return capture_depth > 0 ? kSceneCapture : kSceneView; }

SceneCaptureScope::SceneCaptureScope() { capture_depth++; }
SceneCaptureScope::~SceneCaptureScope() { capture_depth--; }
