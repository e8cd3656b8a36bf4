// Owns window mode 20: drawing the reaction-path tree (labelled boxes joined by lines), its
// reshape, dragging, and picking the link under the pointer; a click on a link solves between its
// two knots. The tree itself belongs to velmora/reaction_paths.cpp and is never changed here.
#include <GL/freeglut.h>

#include <string>

#include "core/geometry.h"
#include "core/output.h"
#include "core/view_requests.h"
#include "render/scene/gl_state.h"
#include "tangles/tangle_services.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"
#include "velmora/reaction_paths.h"
#include "velmora/velmora_state.h"

static int tree_window_height = 0;  // the height at the last reshape

// Draws the node and its subtree; returns nothing, counts the nodes drawn in node_counter.
static void draw_reaction_path_tree(const ReactionPathNode* node) {
    if (!node) return;
    const Vec3& at = node->position;
    glColor3d(1, 1, 1);
    draw_string_8x13(node->label.c_str(), at.x + node->text_offset.x, at.y + node->text_offset.y, -0.2);
    glColor3d(0.1, 0.25, 0.4);
    double x1 = at.x + node->box_low.x, y1 = at.y + node->box_low.y;
    double x2 = at.x + node->box_high.x, y2 = at.y + node->box_high.y;
    glBegin(GL_POLYGON);
    glVertex3d(x1, y1, -0.1);
    glVertex3d(x2, y1, -0.1);
    glVertex3d(x2, y2, -0.1);
    glVertex3d(x1, y2, -0.1);
    glEnd();
    velmora_state.node_counter++;
    for (int k = 0; k < node->child_count; k++) {
        const ReactionPathNode* child = node->children[k];
        glColor3d(0.2, 0.5, 0.8);
        glBegin(GL_LINES);
        glVertex3d(at.x, at.y, 0.2);
        glVertex3d(child->position.x, child->position.y, 0.2);
        glEnd();
        draw_reaction_path_tree(child);
    }
}

// The link from a node to each child is a band 5 pixels either side of the segment between their
// window positions; the last such link in depth-first order wins.
static void pick_reaction_tree_node(ReactionPathNode* node) {
    if (!node) return;
    VelmoraState& s = velmora_state;
    for (int k = 0; k < node->child_count; k++) {
        ReactionPathNode* child = node->children[k];
        // A link whose end has no window point cannot be under the pointer.
        Vec3 a, b;
        if (world_to_screen(&a, &node->position) && world_to_screen(&b, &child->position)) {
            a.z = b.z = 0;
            if (point_in_segment_band(&a, &b, &s.pick_point, 5)) s.tree_picked = child;
        }
        pick_reaction_tree_node(child);
    }
}

static void draw_centred(const std::string& text, double y) {
    draw_string_8x13(text.c_str(), -command_font_string_width(text.c_str()) / 2.0, y, 0);
}

void reaction_path_tree_display_function() {
    if (!view_window_is_live()) return;
    make_view_window_current();  // also when the display command draws a frame
    VelmoraState& s = velmora_state;
    s.node_counter = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glTranslated(s.tree_origin.x, s.tree_origin.y, 0);
    if (s.tree_root) draw_reaction_path_tree(s.tree_root);
    glColor3d(1, 1, 1);
    if (s.tree_picked && s.tree_picked->parent) {
        glBegin(GL_LINES);
        glVertex3d(s.tree_picked->position.x, s.tree_picked->position.y, 0.3);
        glVertex3d(s.tree_picked->parent->position.x, s.tree_picked->parent->position.y, 0.3);
        glEnd();
    }
    glPopMatrix();
    if (s.tree_picked && s.tree_picked->parent) {
        const ReactionPathNode* up = s.tree_picked->parent;
        draw_centred(format_to_string("click mouse to set A/B to %d/%d and Z/V to %d/%d", up->p, up->q, s.tree_picked->p,
                                      s.tree_picked->q),
                     30);
        draw_centred("and to find solutions", 15);
    } else {
        draw_centred(format_to_string("%d node%s", s.node_counter, s.node_counter >= 2 ? "s" : ""), 30);
        draw_centred("(use mouse to drag tree)", 15);
    }
    if (double_buffered)
        glutSwapBuffers();
    else
        glFlush();
    glEnable(GL_LIGHTING);
}

// A plain orthographic box over the window, origin at the bottom centre; the tree keeps its height
// relative to the middle of the window when the window changes size.
void reaction_path_tree_reshape_function(int w, int h) {
    if (!view_window_is_live()) return;
    VelmoraState& s = velmora_state;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (w == 0) {
        w = glutGet(GLUT_WINDOW_WIDTH);
        h = glutGet(GLUT_WINDOW_HEIGHT);
    }
    matrices_stale = 2;
    if (s.tree_origin.x == kTreeNotPlaced)
        s.tree_origin = {0, h / 2.0, 0};
    else
        s.tree_origin.y += (h - tree_window_height) / 2.0;
    tree_window_height = h;
    glMatrixMode(GL_PROJECTION);
    glOrtho(-w / 2.0, w / 2.0, 0, h, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, w, h);
    window_table[VIEW_WINDOW].width = w;
    window_table[VIEW_WINDOW].height = h;
}

void reaction_path_tree_passive_motion_function(int x, int y) {
    VelmoraState& s = velmora_state;
    ReactionPathNode* old = s.tree_picked;
    s.tree_picked = nullptr;
    int h = window_table[VIEW_WINDOW].height;
    s.pick_point = {x - s.tree_origin.x, h - y - s.tree_origin.y, 0};
    pick_reaction_tree_node(s.tree_root);
    if (s.tree_picked != old) redisplay_view_window();
}

void reaction_path_tree_mouse_function(int, int state, int x, int y) {
    VelmoraState& s = velmora_state;
    if (state == GLUT_DOWN) {
        s.drag_origin = s.tree_origin;
        s.drag_start = {double(x), double(y), 0};
        return;
    }
    ReactionPathNode* picked = s.tree_picked;
    if (!picked || !picked->parent) return;
    s.A = picked->parent->p, s.B = picked->parent->q;
    s.Z = picked->p, s.V = picked->q;
    redisplay_window(PANEL_WINDOW);
    set_interaction_mode(0);
    // The validity of A/B and Z/V belongs to the new pair, not to whatever the panel held before.
    velmora_parameters_changed();
    velmora_solve();
}

void reaction_path_tree_motion_function(int x, int y) {
    VelmoraState& s = velmora_state;
    s.tree_origin.x = s.drag_origin.x + (x - s.drag_start.x);
    s.tree_origin.y = s.drag_origin.y + (s.drag_start.y - y);
    redisplay_view_window();
}
