// Owns interaction mode 4's drawing: the tangle stack in a grid of viewports, top tangle in the
// lower right cell. It never changes a tangle's beads except by the centring of framing.
#include "ui/views/tcalc_view.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "render/scene/display_commands.h"
#include "render/scene/gl_state.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_services.h"
#include "tangles/tangle_stack.h"
#include "ui/windows/console.h"
#include "ui/text/marked_up_text.h"
#include "ui/windows/graphics_init.h"
#include "ui/modes/modes.h"

void enter_tcalc_mode() {
    if (!graphics_enabled || interaction_mode == 4) return;
    set_interaction_mode(4);
    stash_drawing_parameters(0);
    tcalc_mode_active = 1;
}

void leave_tcalc_mode() {
    set_interaction_mode(0);
    tcalc_mode_active = 0;
}

// The display scale maps the larger half-extent in the plane to 1, so that every tangle fills its
// cell alike whatever its size; a flat tangle (zero extent) keeps scale 1 rather than dividing by 0.
void frame_tangle_for_display(Tangle* t) {
    centre_tangle(t, &t->box_min, &t->box_max);
    t->framed = 1;
    double extent = std::max(t->box_max.x, t->box_max.y);
    t->display_scale = extent > 0 ? 1.0 / extent : 1.0;
}

void draw_tangle(Tangle* t, const char* label) {
    if (!t->framed) frame_tangle_for_display(t);
    glPushMatrix();
    const float s = static_cast<float>(3.0 * t->display_scale);
    glScalef(s, s, s);
    // Links are symmetric: a pair is drawn from its lower-addressed bead only, so once.
    use_material(7);
    const std::less<const TangleBead*> before;
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        if (b->a && before(b, b->a)) draw_cylinder_segment(params.cradius, &b->position, &b->a->position);
        if (b->b && before(b, b->b)) draw_cylinder_segment(params.cradius, &b->position, &b->b->position);
    }
    use_material(1);
    for (TangleBead* b = t->first_bead; b; b = b->next) draw_bead_sphere(params.bradius, &b->position);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    const double at[3] = {3, -3, 1.02};
    draw_marked_up_string(label, 1, at);
    glEnable(GL_LIGHTING);
}

// k = ceil(sqrt(n)) cells a side; tangle i sits in column k-1-(i mod k) from the left and row
// i div k from the bottom, so the top of the stack is the lower right cell.
void tangle_calc_display_function() {
    const int saved_mode = knot_drawing_mode;
    const double saved_cradius = params.cradius, saved_bradius = params.bradius;
    knot_drawing_mode = 18;
    params.cradius = 0.06;
    params.bradius = 0.18;
    check_gl_error("tcalc 3");
    int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, W / 4, H / 4);
    check_gl_error("tcalc 3a");
    check_gl_error("tcalc 3b");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    check_gl_error("tcalc 3c");
    W = glutGet(GLUT_WINDOW_WIDTH);
    H = glutGet(GLUT_WINDOW_HEIGHT);
    check_gl_error("tcalc 2");
    const int n = tangle_stack.count;
    if (n > 0) {
        int k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        while (k * k < n) k++;  // guard the rounding of sqrt for perfect squares
        while (k > 1 && (k - 1) * (k - 1) >= n) k--;
        const int cw = W / k, ch = H / k;
        Tangle* t = tangle_stack.top;
        for (int i = 0; i < n; i++) {
            if (!t) {
                std::fputs("\n\n\n **** This can't happen in tangle_calc_display_function()!\n", stderr);
                break;
            }
            glViewport((k - 1 - i % k) * cw, (i / k) * ch, cw, ch);
            char label[32];
            std::snprintf(label, sizeof label, "`H%d", i);
            draw_tangle(t, label);
            t = t->below;
        }
    }
    knot_drawing_mode = saved_mode;
    params.cradius = saved_cradius;
    params.bradius = saved_bradius;
    check_gl_error("tcalc 1");
    glViewport(0, 0, W, H);
    glDisable(GL_SCISSOR_TEST);
    if (double_buffered)
        glutSwapBuffers();
    else
        glFlush();
}
