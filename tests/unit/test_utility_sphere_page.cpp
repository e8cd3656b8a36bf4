// The utility sphere's panel controls: what they are bound to, and that the show box, the kind
// group and the refine slider drive the sphere as the sphere command does.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "model/world.h"
#include "render/overlays/specials.h"
#include "render/objects/utility_sphere.h"
#include "output_capture.h"
#include "ui/panel/panel_objects.h"
#include "ui/pages/utility_sphere_page.h"

namespace {

// Builds the sphere's panel controls in the global panel object list and works them without a
// window or mouse. A test looks a control up by type and label, writes the variable it is bound to
// as the panel would, then calls its callback and checks the sphere's globals. Both the list and
// the sphere are global, so they are cleared around the test body; pointers from find hold only
// until the controls are discarded.
struct SpherePage : ::testing::Test {
    void SetUp() override {
        if (!command_exists("sphere")) register_all_commands();
        run_captured("sphere reset");
        show_flags &= ~0x400u;
        discard_all_panel_objects();
        // The last argument is the page index, which the controls carry as the mask 1 << 3.
        gui_utility_sphere(4, 100, 100, 90, 3);
    }
    void TearDown() override {
        discard_all_panel_objects();
        run_captured("sphere reset");
        show_flags &= ~0x400u;
    }
    // Returns the first match in list order, or null. The type is compared first, so slider(),
    // radio() and button() are each called on a control of their own kind. Labels must match
    // exactly, including the leading space.
    PanelObject* find(int type, const std::string& label) {
        for (PanelObject* o = panel_object_list.first; o; o = o->next) {
            if (o->type != type) continue;
            if (type == PANEL_SLIDER && label == o->slider()->label) return o;
            // A radio group has no label of its own here, so its first item identifies it: " luxo"
            // finds the group of four kinds. The empty test must come before items[0].
            if (type == PANEL_RADIO && !o->radio()->items.empty() && o->radio()->items[0] == label) return o;
            if (type == PANEL_BUTTON && o->button()->label == label) return o;
        }
        return nullptr;
    }
};

TEST_F(SpherePage, ControlsAreBoundToTheSphereOnTheirPage) {
    PanelObject* radius = find(PANEL_SLIDER, " radius");
    PanelObject* refine = find(PANEL_SLIDER, " refine");
    PanelObject* show = find(PANEL_RADIO, " show");
    PanelObject* kinds = find(PANEL_RADIO, " luxo");
    // ASSERT ends the test here on a missing control, before the lines below dereference a null
    // pointer.
    ASSERT_TRUE(radius && refine && show && kinds);
    EXPECT_TRUE(find(PANEL_BUTTON, "Utility sphere"));
    // Addresses are compared, not values: the slider must write straight into the sphere's own
    // variable.
    EXPECT_EQ(radius->slider()->value, &utility_sphere_radius);
    EXPECT_DOUBLE_EQ(radius->slider()->min, 0.2);
    EXPECT_DOUBLE_EQ(radius->slider()->max, 5.0);
    EXPECT_EQ(refine->slider()->int_value, &utility_sphere_refine);
    EXPECT_DOUBLE_EQ(refine->slider()->max, 5);
    EXPECT_EQ(show->radio()->variable, &utility_sphere_shown_mirror);
    EXPECT_EQ(kinds->radio()->variable, &utility_sphere_mode);
    EXPECT_EQ(kinds->radio()->items.size(), 4u);
    for (PanelObject* o : {radius, refine, show, kinds}) EXPECT_EQ(o->page_mask, 1 << 3);
}

TEST_F(SpherePage, ShowBoxAndKindGroupDriveTheSphere) {
    PanelObject* show = find(PANEL_RADIO, " show");
    PanelObject* kinds = find(PANEL_RADIO, " luxo");
    ASSERT_TRUE(show && kinds);
    utility_sphere_shown_mirror = 1;
    // The callback gets the old value as its argument and reads the new one through the pointer,
    // so the variable has to be written first.
    show->radio()->callback(0, &utility_sphere_shown_mirror);
    EXPECT_TRUE(show_flags & 0x400u);
    // The group's values are the mode bits: icos (4) installs the wire icosahedron as line drawer.
    int old = utility_sphere_mode;
    utility_sphere_mode = 4;
    kinds->radio()->callback(old, &utility_sphere_mode);
    EXPECT_EQ(utility_sphere_line_drawer, &draw_unit_icos_sphere);
    // Read again so that the callback is told the kind is leaving 4, not the kind the test started
    // with.
    old = utility_sphere_mode;
    utility_sphere_mode = 2;
    kinds->radio()->callback(old, &utility_sphere_mode);
    EXPECT_EQ(utility_sphere_line_drawer, &draw_unit_sphere);
    utility_sphere_shown_mirror = 0;
    show->radio()->callback(1, &utility_sphere_shown_mirror);
    EXPECT_FALSE(show_flags & 0x400u);
}

TEST_F(SpherePage, RefineSliderRebuildsOnlyOnChange) {
    PanelObject* refine = find(PANEL_SLIDER, " refine");
    ASSERT_TRUE(refine);
    utility_sphere_refine = 1;
    // This first call makes the callback take note of refine 1, whatever value it saw before, so
    // the next call sees no change.
    refine->slider()->callback();
    sphere_solid_built = sphere_icos_built = sphere_net_built = 1;
    refine->slider()->callback();  // unchanged: the lists stay
    EXPECT_EQ(sphere_solid_built, 1);
    utility_sphere_refine = 2;
    refine->slider()->callback();
    EXPECT_EQ(sphere_solid_built, 0);
    EXPECT_EQ(sphere_icos_built, 0);
    // The net list does not depend on the refine level, so it survives a change that drops the
    // other two.
    EXPECT_EQ(sphere_net_built, 1);
}

}  // namespace
