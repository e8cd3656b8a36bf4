// Owns the text objects and their creation settings. Objects are kept in creation order in one
// list; only this file links and unlinks them, and every deletion passes txt_delete_object so a
// live buffer is never left registered after its object goes.
#include "ui/text/txt.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/clock.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/timer.h"
#include "invariants/dowker.h"
#include "model/knot_arrays.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/windows/graphics_init.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Keeps text objects in a doubly linked list and, for duplicate detection, in an index by x.
// Callers change the shared settings through txt_settings, and txt_create copies them into the new
// object, so later changes affect only later objects. Relative placement works from the remembered
// position and width of the previous object. Up to two objects own buffers registered with other
// modules, which txt_fill_live_buffers refills; deletion withdraws such a buffer before the memory
// goes.
TxtObject* txt_head = nullptr;
// The tail of the list: new objects are linked after it, and deleting the tail moves it back to
// the previous object.
TxtObject* txt_current = nullptr;
int txt_display_off = 1;
// While nonzero, the redraw requests made in this file for single changes are held back, so a
// batch can end with one redraw.
int txt_frozen = 0;
bool txt_xing_labels = false;
bool txt_autohide = false;
// Set when an object is stored with an action. Deleting that object does not clear it;
// txt_reset_all does.
bool txt_any_action = false;
double txt_cursor_hide_delay = 10222333.0;
bool txt_linking_label_mode = false;

namespace {

// What push keeps; selected and border colours, hspace, the space character, clobber, the
// default alpha, the switches and the placement memory are not saved.
struct TxtStyle {
    // A field added here must also be copied in both halves of txt_push_or_pop, or a pop would
    // restore an unset value.
    bool fill, select, silent;
    double text_colour[4], fill_colour[4];
    std::string group;
    int alignment, font_number;
    double lineskip, lifetime;
    Vec3 view_offset;
    uint32_t extra_flags;
    double fixed_width, hide_delay, depth, awake_delay;
    bool awake_from_timer;
};

TxtSettings settings;
std::deque<TxtStyle> saved_styles;
// Ids rise with creation and start again only at txt_reset_all, after the list is emptied, so two
// listed objects don't share one.
int id_counter = 0;
int object_count = 0;

// Objects by position x, so clobbering looks only at objects within 1e-5 of the new one's x.
std::multimap<double, TxtObject*> position_index;

// Where the previous object went and how wide it was; the r, l and a placements in txt_create
// start from these.
double last_x = 0, last_y = 0, last_width = 0, last_y_fraction = 0;
bool pending_y_set = false;
double pending_y = 0;

// The objects whose buffers are registered for the frame's live filling.
TxtObject* live_dowker_owner = nullptr;
TxtObject* live_summary_owner = nullptr;

int (*width_measure)(void*, const char*) = bitmap_string_width;

void* const kFonts[7] = {GLUT_BITMAP_TIMES_ROMAN_10, GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10,
                         GLUT_BITMAP_HELVETICA_12,   GLUT_BITMAP_HELVETICA_18,   GLUT_BITMAP_8_BY_13,
                         GLUT_BITMAP_9_BY_15};

void copy4(double* out, const double* in) { std::memcpy(out, in, 4 * sizeof(double)); }

// Replaces the three colour parts by their mean and leaves alpha alone: (1, 0.5, 0) becomes 0.5 in
// each part.
void set_grey_if_anaglyph(double* c) {
    if (anaglyph_mode) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
}

void request_view_redraw() {
    if (!txt_frozen) redisplay_view_window();
}

// Stops the frame's filling of a live buffer the object holds; another object's registration
// (only one buffer of each kind is registered) is left alone.
void unregister_live_buffers(TxtObject* o) {
    // The registered pointer leads into live_text, so it must be withdrawn before the vector is
    // cleared and its storage released below.
    if (o == live_dowker_owner) {
        set_dowker_text_buffer(nullptr);
        live_dowker_owner = nullptr;
    }
    if (o == live_summary_owner) {
        set_xinginfo_text_buffer(nullptr);
        live_summary_owner = nullptr;
    }
    o->flags &= ~kTxtLiveDowker;
    o->live_text.clear();
    o->live_text.shrink_to_fit();
}

// A number after the first character of a placement word, or the fallback when none follows.
double placement_number(const char* word, double fallback) {
    // Reads "a2.5" as 2.5. A bare "a" gives the fallback, and so does "ax", where strtod consumes
    // nothing.
    if (!word[0] || !word[1]) return fallback;
    char* end = nullptr;
    double v = std::strtod(word + 1, &end);
    return end == word + 1 ? fallback : v;
}

// The first existing object with the same flags word within 1e-5 in every coordinate.
TxtObject* clobber_candidate(uint32_t flags, const Vec3& p) {
    TxtObject* found = nullptr;
    // The index is sorted by x, so the walk starts at the lower bound and stops at the first key
    // beyond the tolerance.
    auto it = position_index.lower_bound(p.x - 1e-5);
    for (; it != position_index.end() && it->first <= p.x + 1e-5; ++it) {
        TxtObject* o = it->second;
        if (o->flags != flags) continue;
        if (std::fabs(o->position.x - p.x) > 1e-5 || std::fabs(o->position.y - p.y) > 1e-5 ||
            std::fabs(o->position.z - p.z) > 1e-5)
            continue;
        // Objects come in order of x, not of creation, so the lowest id is kept to find the oldest
        // match.
        if (!found || o->id < found->id) found = o;
    }
    return found;
}

}  // namespace

TxtSettings& txt_settings() { return settings; }
int txt_object_count() { return object_count; }

int txt_text_width(void* font, const char* text) { return width_measure(font, text ? text : ""); }
void set_txt_width_measure(int (*measure)(void*, const char*)) {
    // A null argument brings back the GLUT bitmap measure, so width_measure can always be called.
    width_measure = measure ? measure : bitmap_string_width;
}
void* txt_font_handle(int number) { return number >= 0 && number < 7 ? kFonts[number] : nullptr; }

// Gives the y for the next object placed with "a", once. A negative y sets the fraction to 1, the
// same choice txt_create makes for negative screen positions.
void txt_set_pending_y(double y) {
    pending_y_set = true;
    pending_y = y;
    last_y_fraction = y >= 0 ? 0 : 1;
}

// Checks the anchor first, so a refused number leaves list, ids and placement memory untouched.
// Then it copies the settings, measures the text, works out x and y, removes a duplicate and
// appends the object. Width has to be known before placement, since both the r and l steps and the
// alignment offset use it.
void txt_create(int kind, int anchor_index, const char* text, const char* action, const char* hspec,
                const char* vspec, double bead_value, double x, double y, double z) {
    int bead = 0;
    double fraction = 0;
    if (kind == static_cast<int>(kTxtBead)) {
        double b = std::floor(bead_value);
        // Written as a negated range so that a NaN is refused too: its comparisons are false. A
        // value of 12.25 becomes bead 12 with fraction 0.25.
        if (!(b >= 0 && b <= knot.bead_capacity)) {
            report_message("!illegal value for bead number");
            return;
        }
        bead = static_cast<int>(b);
        fraction = bead_value - b;
    } else if (kind == static_cast<int>(kTxtComponentStart) || kind == static_cast<int>(kTxtComponentEnd)) {
        if (anchor_index < 0 || anchor_index > knot.component_capacity) {
            report_message("!illegal value for component number");
            return;
        }
    }
    // A knot file's command line may store no command line that runs later.
    if (file_command_mode && action && std::strlen(action) >= 2) {
        report_message("!a txt action cannot be stored from a knot file's command line");
        // Only the action is dropped; the text object is still made.
        action = nullptr;
    }
    double now = elapsed_seconds();
    TxtObject* o = new TxtObject();
    o->expiry_time = now + settings.lifetime;
    o->id = ++id_counter;
    o->group_name = settings.group;
    o->flags = static_cast<uint32_t>(kind) | settings.extra_flags;
    // The exact text TIMER makes a timer object: it keeps its start time, its string stays empty
    // and its width starts at 0.
    if (text && std::strcmp(text, "TIMER") == 0) {
        o->flags |= kTxtTimer;
        o->timer_start = now;
    } else {
        o->s = text ? text : "";
        // Lets a text given as one word contain blanks: with '~' as the space character, "a~b" is
        // stored as "a b".
        if (settings.space_char)
            for (char& c : o->s)
                if (c == settings.space_char) c = ' ';
    }
    o->view_offset = settings.view_offset;
    copy4(o->text_colour, settings.text_colour);
    copy4(o->fill_colour, settings.fill_colour);
    copy4(o->border_colour, settings.border_colour);
    copy4(o->selected_text_colour, settings.selected_text_colour);
    copy4(o->selected_fill_colour, settings.selected_fill_colour);
    o->anchor_index = kind == static_cast<int>(kTxtBead) ? bead : anchor_index;
    o->bead_fraction = fraction;
    if (action && std::strlen(action) >= 2) {
        o->action = action;
        txt_any_action = true;
    }
    o->font_number = settings.font_number;
    o->font = txt_font_handle(settings.font_number);
    // Padding scales with the font: an M 10 pixels wide gives 5 left and right, 12.5 on top and 5
    // below.
    double m = txt_text_width(o->font, "M");
    o->pad_left = 0.5 * m;
    o->pad_right = 0.5 * m;
    o->pad_top = 1.25 * m;
    o->pad_bottom = 0.5 * m;
    if (settings.fill) o->flags |= kTxtFill;
    if (settings.select) o->flags |= kTxtSelectable;
    if (settings.silent) o->flags |= kTxtSilentAction;
    o->width = (o->flags & kTxtTimer) ? 0 : txt_text_width(o->font, o->s.c_str());
    if (settings.fixed_width > 0) {
        // Half of the leftover width, taken before the width is overwritten: a 60 pixel text in a
        // fixed 100 gets an inset of 20. A text wider than the fixed width gets a negative one.
        o->inset = (settings.fixed_width - o->width) / 2;
        o->width = static_cast<int32_t>(settings.fixed_width);
    }
    o->fixed_width = settings.fixed_width;

    bool x_centred = false, y_centred = false;
    char h = hspec && hspec[0] ? static_cast<char>(std::tolower(static_cast<unsigned char>(hspec[0]))) : 0;
    // The message does not stop the creation: the object is placed at the x that was passed in.
    if ((h == 'r' || h == 'l') && settings.alignment == kTxtCentre) {
        report_format("!option `%c' not available for centre aligned txt objects", hspec[0]);
    } else if (h == 'r') {
        // A right-aligned x is the right edge, so the step must span the new object's width
        // instead of the previous one's. Left aligned, after x 100 and width 60 with padding 5 and
        // hspace 4, the new x is 100 + 60 + 10 + 4 = 174. The l case mirrors this.
        if (settings.alignment == kTxtRight) last_width = o->width;
        x = last_x + last_width + 2 * o->pad_left + settings.hspace;
    } else if (h == 'l') {
        if (settings.alignment == kTxtLeft) last_width = o->width;
        x = last_x - last_width - 2 * o->pad_left - settings.hspace;
    } else if (h == 'c') {
        x = placement_number(hspec, 0);
        o->x_fraction = 0.5;
        // Keeps the test for negative screen positions further down from replacing the fraction
        // 0.5 when the offset is negative, as in "c-20".
        x_centred = true;
    }
    last_width = o->width;
    last_x = x;

    char v = vspec ? vspec[0] : 0;
    if (v == 'a') {
        // A pending y is used up by one object. Otherwise y goes down from the last object: from
        // 200 with lineskip 20, "a2" gives 160.
        if (pending_y_set) {
            y = pending_y;
            pending_y_set = false;
        } else {
            y = last_y - placement_number(vspec, 1) * settings.lineskip;
        }
        // The fraction is taken over with y, so the new line is measured in the same way as the
        // one it follows.
        o->y_fraction = last_y_fraction;
    } else if (v == 'k') {
        if (!txt_head) {
            y = 30;
        } else {
            double ymin = txt_head->position.y, ymax = ymin;
            for (TxtObject* p = txt_head; p; p = p->next) {
                ymin = std::fmin(ymin, p->position.y);
                ymax = std::fmax(ymax, p->position.y);
            }
            // Uses 30 when the lowest object is above 50, otherwise goes 25 above the highest:
            // objects at 30 and 55 put the new one at 80.
            y = ymin > 50 ? 30 : ymax + 25;
        }
    } else if (v == 'c') {
        y = placement_number(vspec, 0);
        o->y_fraction = 0.5;
        y_centred = true;
    }

    set_vector(&o->position, x, y, z);
    if (kind == static_cast<int>(kTxtScreen)) {
        if (x < 0 && !x_centred) o->x_fraction = 1;
        if (y < 0 && !y_centred) o->y_fraction = 1;
    }
    o->awake_time = (settings.awake_from_timer ? timer_reset_mark : now) + settings.awake_delay;
    o->hide_delay = settings.hide_delay;
    // The offset moves the text so that x is its right edge or its middle: width 60 gives -60 or
    // -30. Left alignment adds no offset.
    if (settings.alignment == kTxtRight) o->text_offset.x = -o->width;
    else if (settings.alignment == kTxtCentre) o->text_offset.x = -o->width / 2.0;

    // The search needs the final flags and position, and must run before the new object enters the
    // index, or it could find itself.
    if (settings.clobber)
        if (TxtObject* old = clobber_candidate(o->flags, o->position)) txt_delete_object(old);

    o->prev = txt_current;
    if (txt_current) txt_current->next = o;
    else txt_head = o;
    txt_current = o;
    // The iterator is kept so that deletion removes exactly this entry, even when several objects
    // share the same x. Multimap iterators stay valid while other entries come and go.
    o->index_slot = position_index.emplace(o->position.x, o);
    object_count++;
    last_y_fraction = o->y_fraction;
    last_y = y;
    if (!txt_display_off && !txt_frozen) redisplay_window(0);
}

// A screen object at (x, y, depth) with the current settings; returns its id.
static int txt_create_screen_object(const char* text, double x, double y) {
    txt_create(static_cast<int>(kTxtScreen), 0, text, nullptr, nullptr, nullptr, 0, x, y, settings.depth);
    // The screen kind passes neither anchor check, so an object was made and the counter holds its
    // id.
    return id_counter;
}

void txt_delete_object(TxtObject* o) {
    if (!o) return;
    if (o->prev) o->prev->next = o->next;
    else txt_head = o->next;
    if (o->next) o->next->prev = o->prev;
    else txt_current = o->prev;
    // Must come before the delete, while the object's buffer still exists.
    unregister_live_buffers(o);
    position_index.erase(o->index_slot);
    object_count--;
    delete o;
    request_view_redraw();
}

void txt_delete_all() {
    // Frozen during the loop so that many deletions ask for a single redraw; the earlier value is
    // restored, so a caller's own freeze still holds.
    int frozen = txt_frozen;
    txt_frozen = 1;
    while (txt_head) txt_delete_object(txt_head);
    txt_frozen = frozen;
    request_view_redraw();
}

void txt_delete_group_named(const std::string& name) {
    for (TxtObject* o = txt_head; o;) {
        // The successor is read first because the deletion frees the object.
        TxtObject* next = o->next;
        if (o->group_name == name) txt_delete_object(o);
        o = next;
    }
}

void txt_delete_group(int number) { txt_delete_group_named(std::to_string(number)); }

// Deletes only the oldest object whose text starts with the prefix, and leaves the loop at once
// because the current object is gone.
void txt_delete_by_prefix(const char* prefix) {
    size_t n = std::strlen(prefix);
    for (TxtObject* o = txt_head; o; o = o->next)
        if (std::strncmp(o->text(), prefix, n) == 0) {
            txt_delete_object(o);
            return;
        }
}

void txt_delete_knot_labels() {
    for (TxtObject* o = txt_head; o;) {
        TxtObject* next = o->next;
        if (o->flags & kTxtTiedToKnot) txt_delete_object(o);
        o = next;
    }
}

static TxtObject* txt_find_by_id(int id) {
    for (TxtObject* o = txt_head; o; o = o->next)
        if (o->id == id) return o;
    return nullptr;
}

void txt_set_text(TxtObject* o, const char* text) {
    // Ends live filling first, so the fixed string is no longer competing with a registered
    // buffer.
    unregister_live_buffers(o);
    o->s = text ? text : "";
}

void txt_make_live(TxtObject* o, bool dowker) {
    unregister_live_buffers(o);
    o->s.clear();
    // Sized once, before its address is registered; resizing the vector while it is registered
    // would leave the other module with a dangling pointer.
    o->live_text.assign(dowker ? kLiveDowkerSize : kLiveCrossingSummarySize, '\0');
    TxtObject*& owner = dowker ? live_dowker_owner : live_summary_owner;
    // One buffer of each kind is filled: the previous holder keeps its last text.
    if (owner && owner != o && dowker) owner->flags &= ~kTxtLiveDowker;
    owner = o;
    if (dowker) {
        o->flags |= kTxtLiveDowker;
        set_dowker_text_buffer(o->live_text.data());
    } else {
        set_xinginfo_text_buffer(o->live_text.data());
    }
}

void txt_fill_live_buffers() {
    // Without an owner the code is not computed; with both owners one computation serves both
    // buffers.
    if (!live_dowker_owner && !live_summary_owner) return;
    std::string code, summary;
    dowker_code_to_string(&code, &summary);
    // The code routine may have changed the list (its crossing labels); the owners are kept
    // current by txt_delete_object.
    if (live_dowker_owner) {
        std::vector<char>& b = live_dowker_owner->live_text;
        // A code longer than the buffer is cut off, still with its terminator.
        std::snprintf(b.data(), b.size(), "%s", code.c_str());
    }
    if (live_summary_owner) {
        std::vector<char>& b = live_summary_owner->live_text;
        std::snprintf(b.data(), b.size(), "%s", summary.c_str());
    }
}

void txt_push_or_pop(bool push) {
    if (push) {
        TxtStyle s;
        s.fill = settings.fill;
        s.select = settings.select;
        s.silent = settings.silent;
        copy4(s.text_colour, settings.text_colour);
        copy4(s.fill_colour, settings.fill_colour);
        s.group = settings.group;
        s.alignment = settings.alignment;
        s.font_number = settings.font_number;
        s.lineskip = settings.lineskip;
        s.lifetime = settings.lifetime;
        s.view_offset = settings.view_offset;
        s.extra_flags = settings.extra_flags;
        s.fixed_width = settings.fixed_width;
        s.hide_delay = settings.hide_delay;
        s.depth = settings.depth;
        s.awake_delay = settings.awake_delay;
        s.awake_from_timer = settings.awake_from_timer;
        saved_styles.push_back(s);
        return;
    }
    // A pop without a matching push leaves the settings as they are.
    if (saved_styles.empty()) {
        report_message("nothing to pop");
        return;
    }
    const TxtStyle& s = saved_styles.back();
    settings.fill = s.fill;
    settings.select = s.select;
    settings.silent = s.silent;
    copy4(settings.text_colour, s.text_colour);
    copy4(settings.fill_colour, s.fill_colour);
    settings.group = s.group;
    settings.alignment = s.alignment;
    settings.font_number = s.font_number;
    settings.lineskip = s.lineskip;
    settings.lifetime = s.lifetime;
    settings.view_offset = s.view_offset;
    settings.extra_flags = s.extra_flags;
    settings.fixed_width = s.fixed_width;
    settings.hide_delay = s.hide_delay;
    settings.depth = s.depth;
    settings.awake_delay = s.awake_delay;
    settings.awake_from_timer = s.awake_from_timer;
    // Last, because s refers to the element that is removed here.
    saved_styles.pop_back();
}

void txt_use_scratch_group(bool on) {
    if (on) {
        txt_frozen = 1;
        // Saved before the group and flags change, so the pop at the end brings back the caller's
        // values. A call with true therefore needs one with false after it.
        txt_push_or_pop(true);
        txt_delete_group_named(kTxtScratchGroup);
        settings.group = kTxtScratchGroup;
        // The labels describe this knot's crossings: another knot must not show them.
        settings.extra_flags |= kTxtTiedToKnot;
    } else {
        txt_push_or_pop(false);
        // Cleared before the request, which would otherwise be ignored.
        txt_frozen = 0;
        // The batch asked for no redraw while it was made; the view shows it now.
        request_view_redraw();
    }
}

// A label at a point in space, drawn (dx, dy) pixels from where the point is in the window.
static void world_label(const char* text, const double* p, double dx, double dy) {
    // World points pass no anchor check, so txt_current is the new label afterwards. The shift is
    // added to the offset that centring has already set.
    txt_create(static_cast<int>(kTxtWorldPoint), 0, text, nullptr, nullptr, nullptr, 0, p[0], p[1], p[2]);
    txt_current->text_offset.x += dx;
    txt_current->text_offset.y += dy;
}

// Puts the number 18 pixels from the crossing in the direction of angle, and the sign at the same
// distance a quarter turn further. For a crossing at (100, 200) and angle 0 they go to (118, 200)
// and (100, 218). Nothing is made unless x and y are both positive.
void txt_crossing_label(int sign, int number, double x, double y, double angle, const double* world) {
    int display = txt_display_off;
    // Keeps txt_create from asking for a redraw per label; the old value is put back at the end.
    txt_display_off = 1;
    // These settings stay changed on return; a surrounding push and pop, as in
    // txt_use_scratch_group, restores them.
    settings.font_number = 3;
    settings.fill = false;
    settings.select = false;
    settings.alignment = kTxtCentre;
    char text[24];
    if (txt_linking_label_mode) text[0] = '\0';
    else std::snprintf(text, sizeof text, "%d", number < 0 ? -number : number);
    const char* sign_text = sign == 1 ? "+" : "-";
    if (x > 0 && y > 0 && world) {
        // The number and the sign share the crossing's point: neither may clobber the other.
        const bool clobber = settings.clobber;
        settings.clobber = false;
        world_label(text, world, 18.0 * std::cos(angle), 18.0 * std::sin(angle));
        world_label(sign_text, world, 18.0 * std::cos(angle + M_PI / 2), 18.0 * std::sin(angle + M_PI / 2));
        settings.clobber = clobber;
    } else if (x > 0 && y > 0) {
        txt_create_screen_object(text, x + 18.0 * std::cos(angle), y + 18.0 * std::sin(angle));
        txt_create_screen_object(sign_text, x + 18.0 * std::cos(angle + M_PI / 2), y + 18.0 * std::sin(angle + M_PI / 2));
    }
    txt_display_off = display;
}

// The arguments are twice the values shown: 4, 2 and 2 print as Lk = 2, Tw = 1, Wr = 1. An odd
// argument, negative ones included, has no whole half and prints a question mark.
void txt_linking_number_label(int lk2, int tw2, int wr2) {
    char text[96];
    if (lk2 % 2 != 0 || tw2 % 2 != 0 || wr2 % 2 != 0) std::snprintf(text, sizeof text, "?\n");
    else std::snprintf(text, sizeof text, "Lk = %d, Tw = %d, Wr = %d\n", lk2 / 2, tw2 / 2, wr2 / 2);
    settings.font_number = 4;  // Helvetica 18
    for (double& c : settings.text_colour) c = 1.0;
    txt_create_screen_object(text, window_table[VIEW_WINDOW].width / 2.0, 108.0);
}

Vec3* txt_anchor_world_position(Vec3* out, int id) {
    // Zeroed first, so an unknown id yields the zero vector.
    zero_vector(out);
    if (TxtObject* o = txt_find_by_id(id)) screen_to_world(out, &o->position);
    return out;
}

Subscribers<> txt_objects_reset;

void txt_reset_all() {
    txt_frozen = 1;
    while (txt_head) txt_delete_object(txt_head);
    id_counter = 0;
    settings = TxtSettings();
    settings.group = "0";
    settings.fill_colour[3] = 0.6;
    if (anaglyph_mode) {
        const double s = 0.5767, f = 0.5133;
        double sel[4] = {s, s, s, 0.7}, fill[4] = {f, f, f, 0.6};
        copy4(settings.selected_fill_colour, sel);
        copy4(settings.fill_colour, fill);
    }
    txt_frozen = 0;
    txt_cursor_hide_delay = 10222333.0;
    txt_xing_labels = false;
    txt_display_off = 1;
    txt_any_action = false;
    last_y_fraction = 0;
    pending_y_set = false;
    txt_autohide = false;
    // Announced after the settings and switches have their defaults, so subscribers that set their
    // own values are not overwritten by them.
    txt_objects_reset.announce();
    // No object is left, so no buffer may stay registered either.
    set_dowker_text_buffer(nullptr);
    set_xinginfo_text_buffer(nullptr);
    live_dowker_owner = live_summary_owner = nullptr;
    if (unattended_run) view_subwindows = 0;
}

// Recolours existing objects only; new ones still take the colour in the settings. Alpha becomes
// 1, and no redraw is requested here.
void txt_recolour_all(double r, double g, double b) {
    for (TxtObject* o = txt_head; o; o = o->next) {
        double c[4] = {r, g, b, 1};
        set_grey_if_anaglyph(c);
        copy4(o->text_colour, c);
    }
}
