// Draws the text objects over the view once per frame and makes their buttons and the control
// panel drawn inside the view answer the mouse. Owns the hover record, the overlay clocks, the
// pressed id and the in-view panel's place; it never links or unlinks objects itself (expiry goes
// through txt_delete_object).
#include "ui/text/txt_overlay.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "model/knot_arrays.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_drawing.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_window.h"
#include "ui/text/glyph_atlas.h"
#include "ui/windows/windows.h"

static void draw_view_panel(bool begin);

TxtOverlayHooks txt_overlay_hooks;

namespace {

// Outside the list. The record keeps its own copy of the text: the caller's text (an action's
// hover text, a colour chooser's) may be replaced or freed by any command while it shows.
TxtObject* hover = nullptr;
std::string hover_text;
bool hover_shown = false;
double frame_time = 0;
double last_motion = 0;
bool cursor_hidden = false;
int pressed_id = 0;
double colour_cache[4] = {-1, 0, 0, 0};
bool blend_was_on = false;
GLint saved_blend_src = GL_ONE, saved_blend_dst = GL_ZERO;

// The in-view panel: a panel point (u, v) is drawn at (panel_x + s u, panel_y + s v).
double panel_x = 0, panel_y = 0, panel_scale = 2.0;
enum { kNoDrag = 0, kDragObject = 1, kMovePanel = 2, kZoomPanel = 3 };
int drag_mode = kNoDrag;
struct PressSnapshot {
    double scale, panel_x, panel_y, px, py;
    int mouse_x, mouse_y;
} snapshot = {2.0, 0, 0, 0, 0, 0, 0};
bool panel_drawn_once = false;

double view_w() { return window_table[VIEW_WINDOW].width; }
double view_h() { return window_table[VIEW_WINDOW].height; }

// The control panel's size in panel units; the standard proportions before the window exists.
double panel_units_wide() {
    const WindowRecord& p = window_table[PANEL_WINDOW];
    double w = p.extent_max_x - p.extent_min_x;
    return w > 0 ? w : 160.0;
}
double panel_units_high() {
    const WindowRecord& p = window_table[PANEL_WINDOW];
    double h = p.extent_max_y - p.extent_min_y;
    return h > 0 ? h : 160.0 * 827.0 / 429.0;
}

void send_colour(const double* c) {
    if (std::memcmp(c, colour_cache, sizeof colour_cache) == 0) return;
    std::memcpy(colour_cache, c, sizeof colour_cache);
    glColor4dv(c);
}

// The picking ray through a window pixel: its point on the near plane and its unit direction;
// false when the view cannot map the pixel back (nothing is set then).
bool pick_ray(double x, double y, Vec3* near_point, Vec3* direction) {
    Vec3 a = {x, y, 0}, b = {x, y, 1}, near_found, far_point;
    if (!screen_to_world(&near_found, &a) || !screen_to_world(&far_point, &b)) return false;
    *near_point = near_found;
    subtract_vectors(direction, &far_point, near_point);
    double len = std::sqrt(direction->x * direction->x + direction->y * direction->y + direction->z * direction->z);
    if (len > 0) mult_vector(direction, direction, 1.0 / len);
    return true;
}

// Window point of an object (x, y and depth), or false when its anchor is beyond the knot.
bool object_window_point(const TxtObject* o, Vec3* p) {
    uint32_t kind = o->flags & kTxtKindBits;
    if (kind == kTxtScreen) {
        *p = o->position;
        return true;
    }
    Vec3 world;
    if (kind == kTxtBead) {
        if (o->anchor_index >= knot.bead_count) return false;
        const Vec3& a = knot.bead_positions[o->anchor_index];
        const Vec3& b = knot.bead_positions[knot.next_bead[o->anchor_index]];
        double f = o->bead_fraction;
        set_vector(&world, (1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.z + f * b.z);
    } else if (kind == kTxtComponentStart || kind == kTxtComponentEnd) {
        if (o->anchor_index >= knot.component_count) return false;
        const ComponentRecord& c = knot.component_table[o->anchor_index];
        world = knot.bead_positions[kind == kTxtComponentStart ? c.first_bead : c.last_bead];
    } else {
        world = o->position;
    }
    // The offset moves the point along the line of sight, positive away from the viewer.
    if (o->flags & kTxtViewOffset) {
        Vec3 w, near_point, direction;
        // Without a line of sight the label has no place: not drawn.
        if (!world_to_screen(&w, &world) || !pick_ray(round_to_int(w.x), round_to_int(w.y), &near_point, &direction))
            return false;
        world.x += o->view_offset.z * direction.x;
        world.y += o->view_offset.z * direction.y;
        world.z += o->view_offset.z * direction.z;
    }
    // A point the view cannot map (in the eye's plane) has no place on the window: not drawn.
    if (!world_to_screen(p, &world)) return false;
    // A point beyond the camera's far plane (or before its near one) still gets its label: the
    // overlay's own depth range is [0, 1].
    p->z = std::fmin(std::fmax(p->z, 0.0), 0.999);
    return true;
}

// Hit box of a screen object in window pixels (y up), as the fill box is drawn.
bool object_hit(const TxtObject* o, double mx, double my) {
    double px = o->position.x + o->text_offset.x, py = o->position.y + o->text_offset.y;
    double left = view_w() * o->x_fraction + px - o->pad_left;
    double right = view_w() * o->x_fraction + px + o->width + o->pad_right;
    double bottom = view_h() * o->y_fraction + py - o->pad_bottom;
    double top = view_h() * o->y_fraction + py + o->pad_top;
    return left < mx && mx < right && bottom < my && my < top;
}

void post_view_redraw_now() {
    params.dirty = 1;
    if (view_window_live()) {
        select_view_window();
        glutPostRedisplay();
    }
}

}  // namespace

void txt_note_activity() { last_motion = elapsed_seconds(); }
int txt_pressed_id() { return pressed_id; }
ViewPanelPlace view_panel_place() { return {panel_x, panel_y, panel_scale}; }

static void txt_begin_overlay() {
    update_projection_matrices();
    begin_plain_text_state();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, view_w(), 0, view_h(), 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    blend_was_on = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC, &saved_blend_src);
    glGetIntegerv(GL_BLEND_DST, &saved_blend_dst);
    if (!blend_was_on) glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The plain text state's pop gives the scene back its lighting as it was (self-emission draws
// its frame unlit): no switch here may override it.
static void txt_end_overlay() {
    end_plain_text_state();
    glBlendFunc(static_cast<GLenum>(saved_blend_src), static_cast<GLenum>(saved_blend_dst));
    if (!blend_was_on) glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

static void txt_render_aux(TxtObject* o) {
    if (o->flags & kTxtHidden) return;
    if (frame_time < o->awake_time) return;
    if (txt_autohide && last_motion + o->hide_delay < frame_time) return;
    std::string timer_text;
    const char* text = o == hover ? (hover_shown ? hover_text.c_str() : nullptr) : o->text();
    if (!text) return;
    if (o->flags & kTxtTimer) {
        timer_text = "for " + format_duration(frame_time - o->timer_start);
        text = timer_text.c_str();
        o->width = txt_text_width(o->font, text);
        o->text_offset.x = o->width / 2.0;
    }
    Vec3 p;
    if (!object_window_point(o, &p)) return;
    send_colour((o->flags & kTxtSelected) ? o->selected_text_colour : o->text_colour);
    add_vector(&p, &p, &o->text_offset);
    double bx = p.x + view_w() * o->x_fraction, by = p.y + view_h() * o->y_fraction;
    draw_string_in_font(o->font, text, bx + o->inset, by, p.z);
    if (o->flags & kTxtFill) {
        send_colour((o->flags & kTxtSelected) ? o->selected_fill_colour : o->fill_colour);
        double z = p.z + 0.01;
        double x0 = bx - o->pad_left, x1 = bx + o->width + o->pad_right;
        double y0 = by - o->pad_bottom, y1 = by + o->pad_top;
        glBegin(GL_QUADS);
        glVertex3d(x0, y0, z);
        glVertex3d(x1, y0, z);
        glVertex3d(x1, y1, z);
        glVertex3d(x0, y1, z);
        glEnd();
    }
}

void draw_txt_overlay() {
    if (txt_overlay_hooks.tile_rendering_active && txt_overlay_hooks.tile_rendering_active()) return;
    frame_time = elapsed_seconds();
    for (TxtObject* o = txt_head; o;) {
        TxtObject* next = o->next;
        if (o->expiry_time < frame_time) txt_delete_object(o);
        o = next;
    }
    if (last_motion + txt_cursor_hide_delay < frame_time && !cursor_hidden) {
        cursor_hidden = true;
        set_cursor_mode(1, 1);
    }
    if (!graphics_enabled) return;
    // The live code buffers follow the knot in every frame; the code routine's crossing labels
    // need the scene's matrices.
    update_projection_matrices();
    txt_fill_live_buffers();
    if (!txt_display_off) {
        txt_begin_overlay();
        colour_cache[0] = -1;
        for (TxtObject* o = txt_head; o; o = o->next) txt_render_aux(o);
        if (txt_overlay_hooks.value_plot_on && txt_overlay_hooks.value_plot_on() && txt_overlay_hooks.draw_value_plot)
            txt_overlay_hooks.draw_value_plot();
        if (hover && hover_shown) txt_render_aux(hover);
        if (view_subwindows) draw_view_panel(false);
        txt_end_overlay();
    } else if (view_subwindows) {
        draw_view_panel(true);
    }
}

void txt_set_hover_text(const char* text, int x, int y) {
    if (!hover) hover = new TxtObject();
    // The style is set the first time a text is shown, not when the record is made: the select
    // mode clears the hover text before it sets one, and a record styled then would stay
    // unstyled (no screen flag, a transparent colour) and its texts would never show.
    static bool styled = false;
    const bool first = text && !styled;
    if (first) styled = true;
    hover_shown = text != nullptr;
    hover_text = text ? text : "";
    hover->expiry_time = elapsed_seconds() + txt_settings().lifetime;
    if (!text) return;
    hover->font = GLUT_BITMAP_HELVETICA_18;
    hover->font_number = 4;
    set_vector(&hover->position, x, view_h() + 10.2 - y, 0.05);
    hover->width = txt_text_width(hover->font, text);
    set_vector(&hover->text_offset, -hover->width / 2.0, 0, 0);
    if (first) {
        double m = txt_text_width(hover->font, "M");
        hover->pad_left = hover->pad_right = hover->pad_bottom = 0.5 * m;
        hover->pad_top = 1.25 * m;
        hover->flags = kTxtFill | kTxtScreen;
        const double black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 0.7};
        std::memcpy(hover->text_colour, black, sizeof black);
        std::memcpy(hover->fill_colour, white, sizeof white);
    }
}

void note_mouse_motion(int, int) {
    last_motion = elapsed_seconds();
    if (cursor_hidden) {
        cursor_hidden = false;
        if (graphics_enabled) set_cursor_mode(0, 1);
    }
}

int txt_button_click(int button, int state, int x, int y) {
    double px, py;
    if (view_subwindows && view_panel_mouse(&px, &py, button, state, x, y)) return 1;
    if (!txt_any_action || txt_display_off == 1) return 0;
    last_motion = elapsed_seconds();
    double mx = x, my = view_h() - y;
    for (TxtObject* o = txt_head; o; o = o->next) {
        if (!o->has_action() || !(o->flags & kTxtScreen) || (o->flags & kTxtHidden)) continue;
        if (!object_hit(o, mx, my)) continue;
        if (state == GLUT_DOWN) {
            pressed_id = o->id;
            return 1;
        }
        if (o->id == pressed_id) {
            pressed_id = 0;
            txt_press(o);
            return 1;
        }
    }
    pressed_id = 0;
    return 0;
}

void txt_press(TxtObject* o) {
    if (!o || !o->has_action()) return;
    if (o->flags & kTxtSelectable) {
        for (TxtObject* p = txt_head; p; p = p->next)
            if (p->group_name == o->group_name) p->flags &= ~kTxtSelected;
        o->flags |= kTxtSelected;
        params.dirty = 1;
    }
    last_motion = elapsed_seconds();
    // The action runs as a copy: it may delete its own object.
    std::string action = o->action;
    bool silent = (o->flags & kTxtSilentAction) != 0;
    int saved_silent = params.silent;
    if (silent) params.silent = 1;
    execute_command_line(action.c_str());
    if (silent) params.silent = saved_silent;
    if (params.dirty) redisplay_view_window();
}

static void draw_view_panel(bool begin) {
    if (begin) txt_begin_overlay();
    double w = panel_units_wide(), h = panel_units_high();
    if (!panel_drawn_once) {
        panel_drawn_once = true;
        set_view_panel_size(w * panel_scale, h * panel_scale);
        if (split_window) execute_formatted_command("tfunc .1 \"%s\"", home_script_line("tarvik_sstereo.qxs").c_str());
    }
    glPushMatrix();
    glTranslated(panel_x, panel_y, 0.4);
    glScaled(panel_scale, panel_scale, -0.3);
    glColor4d(0, 0, 0.25, 0.6);
    colour_cache[0] = -1;
    glBegin(GL_QUADS);
    glVertex3d(0, 0, -0.1);
    glVertex3d(w, 0, -0.1);
    glVertex3d(w, h, -0.1);
    glVertex3d(0, h, -0.1);
    glEnd();
    draw_panel_in_view();
    glPopMatrix();
    if (begin) txt_end_overlay();
}

bool view_panel_mouse(double* px_out, double* py_out, int button, int state, int x, int y) {
    double py = (view_h() - y - panel_y) / panel_scale;
    double px = (x - panel_x) / panel_scale;
    *px_out = px;
    *py_out = py;
    if (py < 0 || py > panel_units_high() || px < 0 || px > panel_units_wide()) return false;
    if (state == GLUT_UP) {
        if (drag_mode != kNoDrag) {
            panel_press_in_view(button, GLUT_UP, px, py);
            redisplay_view_window();
            params.dirty = 1;
        }
        return true;
    }
    snapshot = {panel_scale, panel_x, panel_y, px, py, x, y};
    if (button == GLUT_RIGHT_BUTTON) drag_mode = kZoomPanel;
    else if (button == GLUT_MIDDLE_BUTTON) drag_mode = kMovePanel;
    else if (button == GLUT_LEFT_BUTTON) drag_mode = panel_press_in_view(button, GLUT_DOWN, px, py) ? kDragObject : kMovePanel;
    return true;
}

// Zoom: s = s0 2^(dx/300), keeping the pressed panel point under the mouse.
void view_panel_motion(int x, int y) {
    switch (drag_mode) {
        case kDragObject:
            panel_motion_in_view((x - panel_x) / panel_scale, (view_h() - y - panel_y) / panel_scale);
            break;
        case kMovePanel:
            panel_x = snapshot.panel_x + (x - snapshot.mouse_x);
            panel_y = snapshot.panel_y + (snapshot.mouse_y - y);
            break;
        case kZoomPanel: {
            panel_scale = snapshot.scale * std::pow(2.0, (x - snapshot.mouse_x) / 300.0);
            double d = snapshot.scale - panel_scale;
            panel_x = snapshot.panel_x + snapshot.px * d;
            panel_y = snapshot.panel_y + snapshot.py * d;
            set_view_panel_size(panel_units_wide() * panel_scale, panel_units_high() * panel_scale);
            break;
        }
        default: return;
    }
    if (graphics_enabled) post_view_redraw_now();
}

void txt_overlay_reset() {
    hover_shown = false;
    hover_text.clear();
    cursor_hidden = false;
}
