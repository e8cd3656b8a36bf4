// Owns the layout of the utility sphere's panel controls; what they do is the sphere's own
// panel callback (render/objects/utility_sphere.cpp), so the panel and the sphere command agree.
#include "ui/pages/utility_sphere_page.h"

#include "model/world.h"
#include "render/overlays/specials.h"
#include "render/objects/utility_sphere.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"

static void sphere_slider_moved() { redisplay_view_window(); }
static void sphere_control_changed() { utility_sphere_controls_changed(); }
static void sphere_choice_changed(int, int*) { utility_sphere_controls_changed(); }

// From the top of the box down: the label, the show box, the two sliders (the length fills the
// box), the kind group stacked downwards. The radio group's values are the mode bits 1, 2, 4 and
// 8 (other: no drawer).
void gui_utility_sphere(double x, double y, double w, double h, int page) {
    const int P = page_mask(page);
    const double top = y + h, length = w > 40 ? w - 30 : w;
    const int lin = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    last_control_refine = utility_sphere_refine;
    last_control_mode = utility_sphere_mode;
    utility_sphere_shown_mirror = (show_flags & 0x400) ? 1 : 0;
    create_label("Utility sphere", P, x, top - 12, w, 12);
    create_radio_button_in_subpanel(1, &utility_sphere_shown_mirror, " show", sphere_choice_changed, P, 1, x, top - 21,
                                    6, 6);
    create_slider(lin, &utility_sphere_radius, nullptr, " radius", sphere_slider_moved, P, x, top - 35, 10, length, 0.2,
                  5.0);
    create_slider(lin, nullptr, &utility_sphere_refine, " refine", sphere_control_changed, P, x, top - 49, 10, length, 0,
                  5);
    create_radio_button_in_subpanel(0, &utility_sphere_mode, " luxo| cheapo| icos| other", sphere_choice_changed, P, 1,
                                    x, top - 81, 30, 28);
}
