// Text objects: labels and text buttons over the view window. This holds the list of objects,
// the creation settings the crossing labels use, groups and the scratch group, and the labels
// made for the code routine (crossing labels, the Lk = Tw + Wr label). Drawing and the txt
// command build on these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/vec.h"

constexpr uint32_t kTxtScreen = 0x2;  // placed in window coordinates

enum TxtAlignment { kTxtLeft = 0, kTxtRight = 1, kTxtCentre = 2 };

struct TxtObject {
    int id;
    std::string group_name;
    std::string s;          // the text
    Vec3 position;          // screen objects: pixels and the depth
    double text_colour[4];
    int font;               // 0 Times 10, 1 Times 24, 2 Helvetica 10, 3 Helvetica 12, 4 Helvetica 18, 5 8x13, 6 9x15
    int alignment;
    uint32_t flags;
};

// The objects in creation order.
const std::vector<TxtObject>& txt_objects();

extern int txt_display_off;  // while 1 no object is drawn
extern int txt_frozen;       // no redraw request per created object
extern bool txt_xing_labels; // the code routine labels crossings while on
// Set while the code routine computes Lk = Tw + Wr: crossing labels then carry no number text.
extern bool txt_linking_label_mode;

// A screen object at (x, y, depth) with the current settings; returns its id.
int txt_create_screen_object(const char* text, double x, double y);
void txt_delete_group_named(const std::string& name);
void txt_delete_group(int number);
// Brackets the crossing labels: on saves the settings, empties the scratch group and makes it
// current; off restores the settings.
void txt_use_scratch_group(bool on);
// Two labels 18 pixels from the crossing point (x, y): the number at the angle, the sign a
// quarter turn on. Nothing unless x > 0 and y > 0.
void txt_crossing_label(int sign, int number, double x, double y, double angle);
// "Lk = %d, Tw = %d, Wr = %d\n" with the halves of the three sign sums ("?" when one is odd).
void txt_linking_number_label(int lk2, int tw2, int wr2);
void txt_noop_label(int a, int b);
// Frees every object and restores the creation settings.
void txt_reset_all();
