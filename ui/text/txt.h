// Text objects: labels and text buttons over the view window. Owns the one list of objects, the
// creation settings new objects copy, the stack of saved settings, placement, deletion, groups,
// the live code buffers and the labels made for the code routine. Drawing and clicks are
// txt_overlay's; the txt command is txt_command's.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/subscribers.h"
#include "core/vec.h"

// Flag bits of TxtObject::flags. Exactly one kind bit (the first five) is set.
constexpr uint32_t kTxtScreen = 0x2;           // window coordinates; the only clickable kind
constexpr uint32_t kTxtBead = 0x8;             // the segment after bead anchor_index
constexpr uint32_t kTxtComponentStart = 0x10;  // first bead of component anchor_index
constexpr uint32_t kTxtComponentEnd = 0x20;    // last bead of component anchor_index
constexpr uint32_t kTxtWorldPoint = 0x40;      // the fixed point `position`
constexpr uint32_t kTxtViewOffset = 0x200;     // moved along the line of sight
constexpr uint32_t kTxtFill = 0x1000;          // a box behind the text
constexpr uint32_t kTxtTiedToKnot = 0x2000;    // deleted when the knot changes
constexpr uint32_t kTxtSelectable = 0x4000;
constexpr uint32_t kTxtSelected = 0x8000;
constexpr uint32_t kTxtHidden = 0x10000;
constexpr uint32_t kTxtLiveDowker = 0x20000;   // its text is the live Dowker buffer
constexpr uint32_t kTxtSilentAction = 0x40000;
constexpr uint32_t kTxtTimer = 0x80000;        // shows the time since its creation
constexpr uint32_t kTxtKindBits = kTxtScreen | kTxtBead | kTxtComponentStart | kTxtComponentEnd | kTxtWorldPoint;

constexpr const char* kTxtScratchGroup = "1849920988";  // the code routine's crossing labels
constexpr int kLiveDowkerSize = 15555;
constexpr int kLiveCrossingSummarySize = 300;

enum TxtAlignment { kTxtLeft = 0, kTxtRight = 1, kTxtCentre = 2 };

struct TxtObject {
    int32_t id = 0;
    std::string group_name;
    TxtObject* next = nullptr;
    TxtObject* prev = nullptr;
    std::string s;                // the text (unless the object holds a live buffer)
    std::vector<char> live_text;  // a live buffer (Dowker code or crossing summary) when not empty
    Vec3 view_offset = {0, 0, 0};  // only the third value is used
    Vec3 text_offset = {0, 0, 0};  // x: 0, -width or -width/2 by the alignment
    double inset = 0;              // (fixed width - width)/2: moves the text, not the box
    Vec3 position = {0, 0, 0};     // screen: pixels and depth; world kinds: the point
    double text_colour[4] = {0, 0, 0, 0};
    double fill_colour[4] = {0, 0, 0, 0};
    double border_colour[4] = {0, 0, 0, 0};  // stored only
    double selected_text_colour[4] = {0, 0, 0, 0};
    double selected_fill_colour[4] = {0, 0, 0, 0};
    double pad_left = 0, pad_right = 0, pad_top = 0, pad_bottom = 0;
    double x_fraction = 0, y_fraction = 0;  // of the window's width and height, added to the place
    double hide_delay = 0;
    void* font = nullptr;
    int font_number = 0;
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t anchor_index = 0;
    double bead_fraction = 0;
    std::string action;  // empty: no action
    double expiry_time = 0, awake_time = 0, timer_start = 0;
    double fixed_width = 0;
    std::multimap<double, TxtObject*>::iterator index_slot;  // its entry in the clobber index

    const char* text() const { return live_text.empty() ? s.c_str() : live_text.data(); }
    bool has_action() const { return !action.empty(); }
};

// The creation settings that new objects copy (the txt command changes them).
struct TxtSettings {
    int font_number = 3;  // Helvetica 12
    double lifetime = 1.08e12;
    double awake_delay = -1.08;
    bool awake_from_timer = false;  // awake base: the timer command's reset mark, else creation
    double hide_delay = 5.2;
    double text_colour[4] = {1, 1, 1, 1};
    double fill_colour[4] = {0.25, 0.41, 0.88, 0.7};
    double selected_fill_colour[4] = {1, 0.73, 0, 0.7};
    double selected_text_colour[4] = {0, 0, 0, 1};
    double border_colour[4] = {0, 0, 0, 1};
    double default_alpha = 1.0;
    double fixed_width = -1.08;  // 0 or less: the box fits the text
    double hspace = 5.0;
    double lineskip = 25.0;
    double depth = 0.05;
    int alignment = kTxtLeft;
    bool fill = false, select = false, silent = false, clobber = false, border = false;
    uint32_t extra_flags = 0;
    Vec3 view_offset = {0, 0, 0};
    std::string group;
    char space_char = 0;  // turned into blanks at creation; 0 none
};
TxtSettings& txt_settings();

extern TxtObject* txt_head;     // oldest
extern TxtObject* txt_current;  // newest still alive
int txt_object_count();

extern int txt_display_off;     // while 1 no object is drawn or clickable
extern int txt_frozen;          // creation and deletion request no redraw
extern bool txt_xing_labels;    // the code routine labels crossings while on
extern bool txt_autohide;
extern bool txt_any_action;     // an object with an action was made: clicks are tested
extern double txt_cursor_hide_delay;
// Set while the code routine computes Lk = Tw + Wr: crossing labels then carry no number text.
extern bool txt_linking_label_mode;

// The pixel width of a text in a bitmap font: GLUT's measure with graphics, 0 without; tests may
// install another measure (null puts GLUT's back).
int txt_text_width(void* font, const char* text);
void set_txt_width_measure(int (*measure)(void* font, const char* text));
// Font number 0..6 to its GLUT handle (null for another number).
void* txt_font_handle(int number);

// kind 2, 8, 16, 32 or 64; hspec and vspec are the placement words (or null); bead_value the
// real bead number of kind 8; x, y, z the position (z the depth for screen objects).
void txt_create(int kind, int anchor_index, const char* text, const char* action, const char* hspec,
                const char* vspec, double bead_value, double x, double y, double z);

void txt_delete_object(TxtObject* o);
void txt_delete_all();
void txt_delete_group(int number);
void txt_delete_group_named(const std::string& name);
void txt_delete_by_prefix(const char* prefix);
// The knot-change hook: deletes every object tied to the knot.
void txt_delete_knot_labels();

// Replaces an object's text (a live buffer it held is unregistered first).
void txt_set_text(TxtObject* o, const char* text);
// Gives the object a new zeroed live buffer and registers it: the Dowker code or the crossing
// summary, filled every frame.
void txt_make_live(TxtObject* o, bool dowker);
// Fills the registered live buffers from the code routine (the frame's step).
void txt_fill_live_buffers();

void txt_push_or_pop(bool push);
// Brackets the crossing labels: on saves the settings, empties the scratch group and makes it
// current; off restores the settings.
void txt_use_scratch_group(bool on);
// Two labels 18 pixels from the crossing's window point (x, y): the number at the angle, the sign
// a quarter turn on. Nothing unless x > 0 and y > 0. With its point in space (world) they are
// tied to that point and follow it in any camera; without, they stay at those pixels.
void txt_crossing_label(int sign, int number, double x, double y, double angle, const double* world);
// "Lk = %d, Tw = %d, Wr = %d\n" with the halves of the three sign sums ("?" when one is odd).
void txt_linking_number_label(int lk2, int tw2, int wr2);
// The world point under the object with that id (its position unprojected); zero when none.
Vec3* txt_anchor_world_position(Vec3* out, int id);
// Frees every object and restores the creation settings.
void txt_reset_all();
// Announced within txt_reset_all once the objects are gone: what the overlay holds of them goes too.
extern Subscribers<> txt_objects_reset;
// Every object's text colour; grey in anaglyph mode.
void txt_recolour_all(double r, double g, double b);

// Placement memory and the pending y of the "a" placement.
void txt_set_pending_y(double y);
