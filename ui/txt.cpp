// Owns the text objects and their creation settings. Objects are kept in creation order; a
// group is deleted as a whole by name. Only this file changes the list.
#include "ui/txt.h"

#include <cmath>
#include <cstdio>
#include <deque>

#include "ui/windows.h"

// Keeps the list of text labels and the settings that new labels copy. Each object takes the
// settings in force when it is created, so later changes leave existing objects alone. Crossing
// labels are made between txt_use_scratch_group(true) and txt_use_scratch_group(false): the first
// call drops the previous batch, and the second restores the settings but leaves the new labels in
// the list.
int txt_display_off = 1;
int txt_frozen = 0;
bool txt_xing_labels = false;
bool txt_linking_label_mode = false;

namespace {

const char* const kScratchGroup = "1849920988";

struct TxtSettings {
    std::string group;
    int font = 3;  // Helvetica 12
    int alignment = kTxtLeft;
    bool fill = false, select = false;
    double text_colour[4] = {1.0, 1.0, 1.0, 1.0};
    double depth = 0.05;
};

std::vector<TxtObject> objects;
TxtSettings settings;
// Used as a stack, so nested on and off calls restore the settings in reverse order.
std::deque<TxtSettings> saved_settings;
int id_counter = 0;

}  // namespace

const std::vector<TxtObject>& txt_objects() { return objects; }

int txt_create_screen_object(const char* text, double x, double y) {
    TxtObject o{};
    // Ids start at 1 and are not reused after a deletion; only txt_reset_all starts the count
    // again.
    o.id = ++id_counter;
    o.group_name = settings.group;
    o.s = text ? text : "";
    set_vector(&o.position, x, y, settings.depth);
    for (int k = 0; k < 4; k++) o.text_colour[k] = settings.text_colour[k];
    o.font = settings.font;
    o.alignment = settings.alignment;
    o.flags = kTxtScreen;
    objects.push_back(o);
    return o.id;
}

void txt_delete_group_named(const std::string& name) {
    std::vector<TxtObject> kept;
    for (const TxtObject& o : objects)
        if (o.group_name != name) kept.push_back(o);
    objects.swap(kept);
}

void txt_delete_group(int number) { txt_delete_group_named(std::to_string(number)); }

void txt_use_scratch_group(bool on) {
    if (on) {
        txt_frozen = 1;
        saved_settings.push_back(settings);
        txt_delete_group_named(kScratchGroup);
        settings.group = kScratchGroup;
    } else {
        // An off call without a matching on keeps the current settings.
        if (!saved_settings.empty()) {
            settings = saved_settings.back();
            saved_settings.pop_back();
        }
        txt_frozen = 0;
    }
}

void txt_crossing_label(int sign, int number, double x, double y, double angle) {
    int display = txt_display_off;
    txt_display_off = 1;
    settings.font = 3;
    settings.fill = false;
    settings.select = false;
    settings.alignment = kTxtCentre;
    char text[24];
    if (txt_linking_label_mode) text[0] = '\0';
    else std::snprintf(text, sizeof text, "%d", number < 0 ? -number : number);
    const char* sign_text = sign == 1 ? "+" : "-";
    // With angle 0 at (100, 100) the number goes to (118, 100) and the sign to (100, 118).
    if (x > 0 && y > 0) {
        txt_create_screen_object(text, x + 18.0 * std::cos(angle), y + 18.0 * std::sin(angle));
        txt_create_screen_object(sign_text, x + 18.0 * std::cos(angle + M_PI / 2), y + 18.0 * std::sin(angle + M_PI / 2));
    }
    txt_display_off = display;
}

void txt_linking_number_label(int lk2, int tw2, int wr2) {
    char text[96];
    // The arguments are doubled values: 6, 2 and 4 print Lk = 3, Tw = 1, Wr = 2. Comparing with !=
    // 0 also catches negative odd sums, whose remainder is -1.
    if (lk2 % 2 != 0 || tw2 % 2 != 0 || wr2 % 2 != 0) std::snprintf(text, sizeof text, "?\n");
    else std::snprintf(text, sizeof text, "Lk = %d, Tw = %d, Wr = %d\n", lk2 / 2, tw2 / 2, wr2 / 2);
    settings.font = 4;  // Helvetica 18
    for (double& c : settings.text_colour) c = 1.0;
    txt_create_screen_object(text, window_table[VIEW_WINDOW].width / 2.0, 108.0);
}

void txt_noop_label(int, int) {}

void txt_reset_all() {
    objects.clear();
    id_counter = 0;
    settings = TxtSettings();
    // This is the name that txt_delete_group(0) looks for.
    settings.group = "0";
    txt_frozen = 0;
    txt_xing_labels = false;
    txt_display_off = 1;
}
