// Owns the surface page of the control panel: its colouring and surface settings, the subpanel
// cycle, and the fourteen per-component rows rebound whenever the knot or its names change.
#include "ui/pages/surface_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "mesh/tube_settings.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_window.h"

namespace {
// The longest name a component record holds; the sort key and the row's label hold it whole.
constexpr int kRowNameLength = sizeof(ComponentRecord::name) - 1;
// One entry to sort: the text that is compared, and the component's index, which must travel with
// it because sorting loses the original position.
struct ComponentSortKey {
    char text[kRowNameLength + 1];
    int index;
};
ComponentSortKey component_sort_keys[kComponentRows];

// One row of the page: panel objects made by the builder, and the record its sliders currently
// point into. A row's place is its rank in the sorted names, not a component number, so row 0 may
// well show component 5.
struct ComponentRow {
    PanelObject* label;
    PanelObject* radius;
    PanelObject* twist;
    PanelObject* ncur;
    PanelObject* nseg;
    ComponentRecord* record;
};
ComponentRow rows[kComponentRows];
bool rows_built = false;
// Rows past the end of the component table bind here, never outside the table.
ComponentRecord spare_records[kComponentRows];
}  // namespace

constexpr int kSurfacePage = 0x8;

// Clearing rows_built is enough to let build_surface_page run again, since that tests it together
// with its own static flag. The null records also make component_resolution_changed skip every row
// until then.
void reset_surface_page() {
    rows_built = false;
    std::memset(rows, 0, sizeof rows);
}

static int compare_sort_keys(const void* a, const void* b) {
    return std::strcmp(static_cast<const ComponentSortKey*>(a)->text, static_cast<const ComponentSortKey*>(b)->text);
}

// The text a row's label shows for a key ("component #%d" or "%s   (%d)").
static void component_row_label(const ComponentSortKey& key, char* out, int size) {
    if (std::strncmp(key.text, "zzzz", 4) == 0) std::snprintf(out, size, "component #%d", key.index);
    else std::snprintf(out, size, "%.*s   (%d)", kRowNameLength, key.text, key.index);
}

// Works in three steps: make a key per component, sort the keys, then deal them out to the rows
// from the top. With component 0 named "trefoil", 1 unnamed and 2 named "Hopf", the first rows
// read "Hopf   (2)", "trefoil   (0)" and "component #1".
void update_component_panel() {
    if (!rows_built) return;
    // Without a table the size is 0, so every row counts as unnamed and binds to a spare record.
    const int table_size = knot.component_table ? component_table_size() : 0;
    for (int k = 0; k < kComponentRows; k++) {
        ComponentSortKey& key = component_sort_keys[k];
        key.index = k;
        // Both limits matter: an index past the component count is unnamed even if the table has a
        // record there, and one past the table must not be read at all.
        const char* name = k < knot.component_count && k < table_size ? knot.component_table[k].name : "";
        // Unnamed components get a key that sorts after ordinary names. Its zero padding keeps
        // them in numeric order: "zzzz #002" comes before "zzzz #010", whereas plain 2 and 10
        // would compare the other way round.
        if (*name) std::snprintf(key.text, sizeof key.text, "%.*s", kRowNameLength, name);
        else std::snprintf(key.text, sizeof key.text, "zzzz #%03d", k);
    }
    std::qsort(component_sort_keys, kComponentRows, sizeof(ComponentSortKey), compare_sort_keys);
    for (int r = 0; r < kComponentRows; r++) {
        const ComponentSortKey& key = component_sort_keys[r];
        ComponentRow& row = rows[r];
        // A missing or blank label is left alone. The builder's placeholder text is not empty, so
        // new rows pass this test.
        if (row.label && !row.label->button()->label.empty()) {
            char text[kSliderLabelSize];
            component_row_label(key, text, sizeof text);
            set_button_label(row.label, text);
        }
        // The table size alone decides here, so a row past the component count still edits a real
        // record if the table reaches that far. Otherwise key.index, at most 13, picks its own
        // spare.
        ComponentRecord* rec = key.index < table_size ? &knot.component_table[key.index] : &spare_records[key.index];
        row.record = rec;
        if (row.radius) row.radius->slider()->value = &rec->cylinder_radius;
        if (row.twist) row.twist->slider()->value = &rec->twist;
        if (row.ncur) row.ncur->slider()->int_value = &rec->ncur;
        if (row.nseg) row.nseg->slider()->int_value = &rec->nseg;
    }
    // The sliders now point at other variables, so they are refreshed after all rows are bound,
    // not during the loop.
    refresh_panel_sliders();
}

// The result points into the label's own string, so use it before the label is next changed. A bad
// row number or an unbuilt page gives an empty string.
const char* component_row_text(int row) {
    return rows_built && row >= 0 && row < kComponentRows && rows[row].label ? rows[row].label->button()->label.c_str()
                                                                            : "";
}
const void* component_row_record(int row) {
    return rows_built && row >= 0 && row < kComponentRows ? rows[row].record : nullptr;
}

// Sub-panels are bits: id 0 selects 1 (Basic), 1 selects 2 (Advanced) and 2 selects 4 (More).
static void select_surface_subpanel(int id) { set_current_panel(kSurfacePage, 1 << id); }

// Id 1 switches on the three settings together, id 2 runs a command; either way the view is marked
// dirty and redrawn.
static void per_component_choice(int id) {
    if (id == 1) {
        params.itw = 1;
        per_component_tube_resolution = 1;
        multi_valued_cylinders = 1;
        print_text("\n\n *** per-component settings enabled\n    click `reset' button to disable\n");
    } else if (id == 2) {
        execute_command_line("draw flat");
    }
    params.dirty = 1;
    redisplay_view_window();
}

static void component_slider_changed() {
    params.dirty = 1;
    redisplay_view_window();
}

// The callback is not told which slider moved, so it clamps every bound row. The upper limit is
// applied before the floor of 2, so the floor wins: with a limit of 12, an nseg of 20 becomes 12
// and an nseg of 1 becomes 2.
void component_resolution_changed() {
    for (ComponentRow& row : rows) {
        if (!row.record) continue;
        row.record->ncur = std::max(row.record->ncur, 1);
        row.record->nseg = std::max(std::min(row.record->nseg, tube_limits.around), 2);
    }
    params.dirty = 1;
    redisplay_view_window();
}

void build_surface_page() {
    static bool built = false;
    // The static flag stays true after a reset, so rows_built is what really decides whether to
    // build again.
    if (built && rows_built) return;
    built = true;
    const int P = kSurfacePage;
    create_label_in_subpanel("Surface properties", P, 1, 4, 275, 40, 10);
    create_label_in_subpanel("colouring mode:", P, 1, 4, 263, 60, 15);
    create_label_in_subpanel("smooth tubes", P, 1, 4, 257, 40, 15);
    create_label_in_subpanel("cylinders", P, 1, 44, 257, 40, 15);
    auto redisplay_radio = [](int, int*) { post_view_redisplay(); };
    create_radio_button_in_subpanel(0, &params.scmode, " mat| auto| fancy", redisplay_radio, P, 1, 6, 240.5, 6.857,
                                    20.571);
    create_radio_button_in_subpanel(0, &params.ccmode, " mat| auto| fancy", redisplay_radio, P, 1, 45, 240.5, 6.857,
                                    20.571);
    const int lin = SLIDER_HORIZONTAL | SLIDER_LINEAR, log = SLIDER_HORIZONTAL | SLIDER_LOG;
    // Each entry fills either d or i and leaves the other null, which tells a double slider from
    // an integer one.
    const struct {
        const char* label;
        double* d;
        int* i;
        double lo, hi;
        int flags;
    } sliders[] = {
        {" hstart", &params.hstart, nullptr, 0, 360, lin},
        {" hincr", &params.hincr, nullptr, -180, 180, lin},
        {" satur", &params.saturation, nullptr, 0, 1, lin},
        {" value", &params.value, nullptr, 0, 1, lin},
        {" sradius", &params.sradius, nullptr, 0.02, 2, log},
        {" cradius", &params.cradius, nullptr, 0.02, 2, log},
        {" broff", &params.broff, nullptr, -4, 6, lin},
        {" vcn  ", nullptr, &params.vcn, 0, 14, lin},
        {" vcA  ", &params.vcA, nullptr, -2, 2, lin},
        {" vcphi", &params.vcphi, nullptr, 0, 6.283185307179586, lin},
        {" bezcpp", &params.bezcpp, nullptr, 0, 1.5, lin},
        {" twist", &params.twist, nullptr, -300, 300, lin},
        {" fscale", &params.fscale, nullptr, 1, 2000, log},
        {" cluster", &params.cluster_radius, nullptr, 0.02, 1.5, log},
    };
    // The fourteen sliders step down by 12, from 228.5 to 72.5.
    double y = 228.5;
    for (const auto& s : sliders) {
        create_slider_in_subpanel(s.flags, s.d, s.i, s.label, redisplay_view_window, P, 1, 4, y, 10, 152, s.lo, s.hi);
        y -= 12;
    }
    const PackedColour b = button_colour;
    create_button_in_subpanel(nullptr, select_surface_subpanel, 1, "--> Advanced", nullptr, b, b, P, 1, 4, 4, 42, 10);
    create_button_in_subpanel(nullptr, select_surface_subpanel, 2, "--> More", nullptr, b, b, P, 2, 4, 4, 42, 10);
    create_button_in_subpanel(nullptr, select_surface_subpanel, 0, "--> Basic", nullptr, b, b, P, 4, 4, 4, 42, 10);
    create_button_in_subpanel(nullptr, per_component_choice, 1, "enable", nullptr, b, b, P, 2, 56, 4, 40, 10);
    create_button_in_subpanel(nullptr, per_component_choice, 2, "draw flat", nullptr, b, b, P, 2, 108, 4, 40, 10);
    const int thumb_log = SLIDER_HORIZONTAL | SLIDER_THUMBWHEEL | SLIDER_LOG;
    const int thumb_lin = SLIDER_HORIZONTAL | SLIDER_THUMBWHEEL | SLIDER_LINEAR;
    for (int k = 0; k < kComponentRows; k++) {
        // Rows 0 to 6 go on sub-panel 2 and rows 7 to 13 on sub-panel 4, each set starting again
        // at 258. Row 6 has its label at 42 and sliders at 30 and 18, just above the buttons,
        // which end at 14.
        const int sub = k < 7 ? 2 : 4;
        const double top = 258 - 36 * (k % 7);
        ComponentRecord* rec = &spare_records[k];
        ComponentRow& row = rows[k];
        row.record = rec;
        row.label = create_label_in_subpanel("01234567890 is a placeholder", P, sub, 4, top, 40, 10);
        row.radius = create_slider_in_subpanel(thumb_log, &rec->cylinder_radius, nullptr, " cyl-rad",
                                               component_slider_changed, P, sub, 4, top - 12, 10, 74, 0.1, 0.9);
        row.twist = create_slider_in_subpanel(thumb_lin, &rec->twist, nullptr, " twist", component_slider_changed, P,
                                              sub, 82, top - 12, 10, 74, -55, 55);
        row.ncur = create_slider_in_subpanel(thumb_lin, nullptr, &rec->ncur, " ncur", component_resolution_changed, P,
                                             sub, 4, top - 24, 10, 74, 1, 10);
        row.nseg = create_slider_in_subpanel(thumb_lin, nullptr, &rec->nseg, " nseg", component_resolution_changed, P,
                                             sub, 82, top - 24, 10, 74, 3, 12);
    }
    // Must be set before the update, which returns at once while it is false and would leave the
    // placeholders and spare records in place.
    rows_built = true;
    update_component_panel();
}

// The event can arrive before the page is ever opened; the update then does nothing, and the
// builder catches up at its end.
void register_surface_page() {
    set_panel_page_slot(PANEL_BUILD_SURFACE_PAGE, build_surface_page);
    knot_events.components_moved.join(update_component_panel);
}
