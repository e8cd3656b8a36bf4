// Owns the Celtic view's drawing and reshape: the layers in their fixed order, each a little above
// the one before. Draws only; the hover state it shows is the interaction's.
#include "celtic/celtic_view.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "celtic/celtic_callbacks.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_interaction.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_view_hooks.h"
#include "celtic/celtic_view_settings.h"
#include "core/parameters.h"
#include "core/view_requests.h"

namespace {

// Before the first reshape (and without graphics) the view is a square of this many pixels, so
// the click sub-command picks the same points with or without a window.
constexpr int kUnshapedViewSize = 800;
int view_width = kUnshapedViewSize, view_height = kUnshapedViewSize;

void colour(int slot) {
    const double* c = celtic_view.colour[slot];
    glColor3d(c[0], c[1], c[2]);
}

void vertex(const Vec3& p) { glVertex3d(p.x, p.y, p.z); }

void line(const Vec3& a, const Vec3& b) {
    vertex(a);
    vertex(b);
}

void outline(const CelticCell* c) {
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; k++) vertex(c->corner[k]);
    glEnd();
}

bool edge_number(int e) { return e >= 0 && e <= 3; }

// Across edge k lies N, which numbers that edge i = iden[k]: N's tertiary points i and i+1 sit at
// our corners k+1 and k, so the four lines join the two pairs straight and crossed. Across corner k
// lies the diagonal cell D; N's edge i+1 leads from our corner k to D, which numbers it j, so D's
// tertiary point j+1 is the one at our corner k.
void draw_tertiary_grid() {
    colour(CELTIC_TERTIARY);
    glBegin(GL_LINES);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active) continue;
        for (int k = 0; k < 4; k++) line(c->tert[k], c->tert[(k + 1) % 4]);
        line(c->tert[0], c->tert[2]);
        line(c->tert[1], c->tert[3]);
        for (int k = 0; k < 4; k++) {
            CelticCell* n = c->neighbour[k];
            const int i = c->iden[k];
            if (!n || !n->active || n->index < c->index || !edge_number(i)) continue;
            const int k1 = (k + 1) % 4, i1 = (i + 1) % 4;
            line(c->tert[k], n->tert[i1]);
            line(c->tert[k1], n->tert[i]);
            line(c->tert[k], n->tert[i]);
            line(c->tert[k1], n->tert[i1]);
        }
        for (int k = 0; k < 4; k++) {
            CelticCell* d = c->diagonal[k];
            CelticCell* n = c->neighbour[k];
            if (!d || !d->active || !n || !edge_number(c->iden[k])) continue;
            const int j = n->iden[(c->iden[k] + 1) % 4];
            if (!edge_number(j)) continue;
            line(c->tert[k], d->tert[(j + 1) % 4]);
        }
    }
    glEnd();
}

void draw_secondary_grid() {
    colour(CELTIC_SECONDARY);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active) continue;
        outline(c);
        glBegin(GL_LINES);
        for (int k = 0; k < 4; k++) line(c->centre, c->edge_mid[k]);
        glEnd();
    }
    CelticCell* h = celtic_grid.hovered_cell;
    if (!h || !celtic_grid.secondary_hover || !h->active) return;
    const int e = h->hover_edge;
    if (!edge_number(e)) return;
    CelticCell* n = h->neighbour[e];
    if (!n || h->pbreak[e] || !edge_number(h->iden[e])) return;
    colour(CELTIC_SECONDARY_HOVER);
    glPushMatrix();
    glTranslated(0, 0, 1);
    glBegin(GL_LINES);
    line(h->centre, h->edge_mid[e]);
    line(n->centre, n->edge_mid[h->iden[e]]);
    glEnd();
    glPopMatrix();
}

void draw_primary_grid() {
    colour(CELTIC_PRIMARY);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        if (!c->active) continue;
        outline(c);
        if (celtic_view.show_cell_numbers) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", c->index);
            glRasterPos3d(c->centre.x, c->centre.y, c->centre.z);
            for (const char* s = text; *s; s++) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *s);
        }
    }
    CelticCell* h = celtic_grid.hovered_cell;
    if (!h) return;
    glPushMatrix();
    glTranslated(0, 0, 1);
    colour(CELTIC_PRIMARY_HOVER);
    const int e = h->hover_edge;
    if (celtic_grid.primary_hover && h->active && edge_number(e) && !h->mark[e]) {
        glBegin(GL_LINES);
        line(h->corner[e], h->corner[(e + 1) % 4]);
        glEnd();
    } else if (celtic_interaction.select_cells_mode) {
        outline(h);
        glBegin(GL_LINES);
        for (int k = 0; k < 4; k++)
            if (h->neighbour[k] && edge_number(h->iden[k])) line(h->tert[k], h->neighbour[k]->tert[h->iden[k]]);
        glEnd();
    }
    glPopMatrix();
}

// A secondary breakline is drawn as the half from each cell's centre (the neighbour draws the
// other half); a primary one along the whole edge, by both cells.
void draw_breaklines() {
    colour(CELTIC_SECONDARY_BREAK);
    glBegin(GL_LINES);
    for (CelticCell* c = celtic_cells; c; c = c->next)
        if (c->active)
            for (int k = 0; k < 4; k++)
                if (c->mark[k]) line(c->centre, c->edge_mid[k]);
    glEnd();
    colour(CELTIC_PRIMARY_BREAK);
    glBegin(GL_LINES);
    for (CelticCell* c = celtic_cells; c; c = c->next)
        if (c->active)
            for (int k = 0; k < 4; k++)
                if (c->pbreak[k]) line(c->corner[k], c->corner[(k + 1) % 4]);
    glEnd();
}

void draw_centrelines() {
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        if (!path->first) continue;
        glColor3dv(path->colour);
        glBegin(GL_LINE_STRIP);
        for (PathPoint* p = path->first; p; p = p->next) vertex(p->position);
        if (path->closed) vertex(path->first->position);
        glEnd();
    }
}

// The under strand of a crossing (crossing -1 at the segment's start) leaves the middle half of
// its segment out, so the over strand shows through the gap.
void draw_interlace() {
    glLineWidth(static_cast<float>(5.0 * params.vscale));
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        if (!path->closed || !path->first) continue;
        glColor3dv(path->colour);
        glBegin(GL_LINES);
        for (PathPoint* p = path->first; p; p = p->next) {
            const Vec3& a = p->position;
            const Vec3& b = (p->next ? p->next : path->first)->position;
            if (p->crossing == -1) {
                const Vec3 q1 = {a.x + 0.25 * (b.x - a.x), a.y + 0.25 * (b.y - a.y), a.z + 0.25 * (b.z - a.z)};
                const Vec3 q3 = {a.x + 0.75 * (b.x - a.x), a.y + 0.75 * (b.y - a.y), a.z + 0.75 * (b.z - a.z)};
                line(a, q1);
                line(q3, b);
            } else {
                line(a, b);
            }
        }
        glEnd();
    }
    glLineWidth(1.0f);
}

void draw_nugatory_points() {
    glColor3d(0.3, 0.5, 0.7);
    glPointSize(16.0f);
    glBegin(GL_POINTS);
    for (CelticPath* path = celtic_paths; path; path = path->next) count_path_nugatories(path, true);
    glEnd();
    glPointSize(1.0f);
}

}  // namespace

void celtic_view_box(int w, int h, double half[3]) {
    if (h < 1) h = 1;
    const double a = static_cast<double>(w) / h;
    half[0] = a > 1 ? 10.0 * a : 10.0;
    half[1] = a > 1 ? 10.0 : 10.0 / a;
    half[2] = 10.0;
}

void celtic_view_size(int* w, int* h) {
    *w = view_width;
    *h = view_height;
}

Vec3 celtic_window_to_design(double x, double y) {
    double half[3];
    celtic_view_box(view_width, view_height, half);
    const double w = view_width, h = view_height;
    const double s = params.vscale != 0 ? params.vscale : 1.0;
    return Vec3{((2.0 * x / w - 1.0) * half[0] - params.trx) / s, ((2.0 * y / h - 1.0) * half[1] - params.try_) / s, 0.0};
}

Vec3 celtic_design_to_window(double X, double Y) {
    double half[3];
    celtic_view_box(view_width, view_height, half);
    const double ex = (X * params.vscale + params.trx) / half[0], ey = (Y * params.vscale + params.try_) / half[1];
    return Vec3{(ex + 1.0) * 0.5 * view_width, (ey + 1.0) * 0.5 * view_height, 0.0};
}

void celtic_emit_gl_point(const Vec3& p) { vertex(p); }

void celtic_reshape_function(int w, int h) {
    if (h < 1) h = 1;
    view_width = w;
    view_height = h;
    if (!view_window_is_live()) return;  // the size alone serves the click sub-command
    double half[3];
    celtic_view_box(w, h, half);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half[0], half[0], -half[1], half[1], -half[2], half[2]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, w, h);
    if (celtic_view_hooks().view_resized) celtic_view_hooks().view_resized(w, h);
}

void celtic_display_function() {
    if (!view_window_is_live()) return;
    make_view_window_current();  // also when the display command draws a frame
    const double* bg = celtic_view.colour[CELTIC_BACKGROUND];
    glClearColor(static_cast<float>(bg[0]), static_cast<float>(bg[1]), static_cast<float>(bg[2]), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslated(params.trx, params.try_, params.trz);
    glScaled(params.vscale, params.vscale, params.vscale);
    struct Layer {
        int bit;
        void (*draw)();
    } const layers[] = {
        {CELTIC_SHOW_TERTIARY, draw_tertiary_grid},     {CELTIC_SHOW_SECONDARY, draw_secondary_grid},
        {CELTIC_SHOW_PRIMARY, draw_primary_grid},       {CELTIC_SHOW_BREAKLINES, draw_breaklines},
        {CELTIC_SHOW_CENTRELINE, draw_centrelines},     {CELTIC_SHOW_INTERLACE, draw_interlace},
        {CELTIC_SHOW_NUGATORY, draw_nugatory_points},
    };
    const int count = static_cast<int>(sizeof layers / sizeof layers[0]);
    for (int i = 0; i < count; i++) {
        if (!(celtic_view.show_flags & layers[i].bit)) continue;
        if (i + 1 < count) glTranslated(0, 0, 0.1);
        layers[i].draw();
    }
    if (celtic_view_hooks().draw_backdrop) celtic_view_hooks().draw_backdrop();
    glPopMatrix();
    if (celtic_view_hooks().swap_buffers) celtic_view_hooks().swap_buffers();
}
