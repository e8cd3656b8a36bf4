// Drawing the scenery list each frame (placement, orientation, scale animation, turning) and the
// `scenery` command with its settings, creators, listing and the crossing-number sphere keywords.
#include "scenery/scenery_drawing.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "model/component_groups.h"
#include "render/colour/colour.h"
#include "render/objects/group_drawing.h"
#include "render/overlays/orientation_arrows.h"
#include "scenery/acn_sphere.h"
#include "scenery/eobj.h"
#include "scenery/scenery_loading.h"
#include "ui/windows/console.h"

// Draws the scenery list once per frame and carries out the `scenery` command that changes it.
// Each frame draw_scenery walks the linked list, lets each object update its position, stacks the
// transforms for orientation, scale, offset and spin, and then hands the object to the drawer for
// its kind. scenery_command mostly edits the shared scenery_settings; set_scenery_options then
// copies chosen settings onto the objects already in the list. Growth and shrinking depend on the
// time between two draws, while spin depends on the clock alone.
static Matrix4 scenery_test_frame = kIdentityMatrix4;
// Starts white. The `colour` subcommand only stores a value here; existing objects take it when
// `set colour` runs.
static double scenery_entity_colour[3] = {1, 1, 1};

namespace {
// Clock reading of the last frame that drew a non-empty list; the difference to the current
// reading is the time step for the scale animation.
double last_draw_time = 0;
// Mirrors whether this frame has already enabled GL_TEXTURE_2D, so a run of quads enables it once.
// It must be cleared whenever the GL enable state is restored, or the next quad would be drawn
// untextured.
bool quad_texturing_on = false;
// One slot, not a stack: a second `push` overwrites the first, and `pop` can be repeated. A `pop`
// with no earlier `push` loads these defaults. The field order must match the braced list in the
// `push` branch.
struct SavedSettings {
    double vertex_scale = 1, scale = 1;
    int group = 0, priority = 0, material = 3;
} save_slot;
}  // namespace

// Moves the scale linearly towards the target and clamps it there, so it cannot overshoot and
// oscillate. With scale 0.9, target 1.0, grow_rate 0.5 and dt 0.4, the step gives 1.1, which is
// cut to 1.0. The object is modified, so calling this twice in one frame with the same dt would
// animate at double speed.
double animate_scenery_scale(SceneryObject* o, double dt) {
    if (o->scale < o->target_scale) {
        o->scale += o->grow_rate * dt;
        if (o->scale > o->target_scale) o->scale = o->target_scale;
    } else if (o->scale > o->target_scale) {
        o->scale -= o->shrink_rate * dt;
        if (o->scale < o->target_scale) o->scale = o->target_scale;
    }
    return o->scale;
}

// The angle comes from absolute time rather than from accumulated steps, so the frame rate does
// not affect it and nothing needs storing. A rate of 90, a time of 5 and a phase of 10 give 460,
// which wraps to 100 degrees.
double scenery_rotation_angle(const SceneryObject* o, double now) {
    return floor_mod(o->rotation_rate * now + o->rotation_phase, 360.0);
}

static void draw_textured_quad(const TexturedQuad* q) {
    if (!quad_texturing_on) {
        glEnable(GL_TEXTURE_2D);
        quad_texturing_on = true;
    }
    glBindTexture(GL_TEXTURE_2D, q->texture);
    // The texture is modulated by the current colour under the default texture environment, so
    // white keeps its own colours.
    glColor3d(1, 1, 1);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glTexCoord2d(q->tex_coords[k].x, q->tex_coords[k].y);
        glVertex3d(q->corners[k].x, q->corners[k].y, q->corners[k].z);
    }
    glEnd();
}

void draw_scenery() {
    if (scenery_list.head) {
        // The billboard undoes the view's rotation: the transpose of the modelview's rotation part.
        GLdouble mv[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        GLdouble billboard[16] = {0};
        // Transposing a pure rotation inverts it. The fourth row and column stay zero apart from
        // the corner set to 1 below, so the view's translation is left out.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) billboard[4 * c + r] = mv[4 * r + c];
        billboard[15] = 1;
        // Sorting has to come before the walk, since objects are drawn in list order.
        if (scenery_settings.sort) scenery_sort();
        // Saves the enable flags, so that lighting, normalising and any texturing switched on by a
        // quad return to their former state at glPopAttrib.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        // The glScaled calls below would otherwise change the length of normals and so the
        // brightness of anything lit.
        glEnable(GL_NORMALIZE);
        // The previous frame's glPopAttrib undid the texture enable, so the flag must start again
        // from false.
        quad_texturing_on = false;
        // One reading serves the whole frame, so all objects share the same time step and spin
        // time.
        const double now = scenery_services.now();
        for (SceneryObject* o = scenery_list.head; o; o = o->next) {
            // An object whose position update fails is skipped before glPushMatrix, which keeps
            // the matrix stack balanced. Its scale animation does not advance in that frame
            // either.
            if (!update_scenery_position(o)) continue;
            // Subtracts only the distance rolled since this object's last update, then stamps the
            // time. Without the stamp the same distance would be taken off again in the next
            // frame.
            if (o->rolling) {
                o->position.y -= group_rolling_distance(o->group_index, o->last_rolling_update);
                o->last_rolling_update = now;
            }
            glPushMatrix();
            glTranslated(o->position.x, o->position.y, o->position.z);
            const int bead = scenery_object_bead(o);
            // The tests form a chain, so one orientation applies at most, and billboard wins if
            // several bits are set. With none of them set the object keeps the view's axes.
            if (o->flags & SCEN_BILLBOARD) {
                glMultMatrixd(billboard);
            } else if (o->flags & SCEN_ORIENTATION) {
                rotate_to_orientation(bead);
                // Lifts the object along the z axis of the rotated frame, clear of the cylinder
                // radius: cyl_rad 1 gives 1.3.
                glTranslated(0, 0, params.cyl_rad * 1.2 + 0.1);
            } else if (o->flags & SCEN_WALK) {
                rotate_to_orientation_walk(bead);
            } else if (o->flags & SCEN_YORIENTATION) {
                rotate_to_orientation_y(bead);
            } else if (o->flags & SCEN_TESTING) {
                glMultMatrixd(scenery_test_frame.m);
            }
            // Cancels the view scale so that the object keeps its size while zooming; a vscale of
            // 2 gives a factor of 0.5. Zero is excluded because of the division.
            if ((o->flags & SCEN_FIXED_SIZE) && params.vscale != 0) {
                const double s = 1.0 / params.vscale;
                glScaled(s, s, s);
            }
            animate_scenery_scale(o, now - last_draw_time);
            // OpenGL applies the latest transform to the vertices first. An object therefore spins
            // about its own axis, is then offset, scaled, oriented and finally placed, which means
            // the offset is scaled and turned along with it. Reordering these calls changes where
            // objects appear.
            const double s = scenery_settings.display_scale * o->scale;
            glScaled(s, s, s);
            glTranslated(o->offset.x, o->offset.y, o->offset.z);
            glRotated(scenery_rotation_angle(o, now), o->rotation_axis.x, o->rotation_axis.y, o->rotation_axis.z);
            // An EOBJ or quad without its data draws nothing, but still passes through the
            // matching glPopMatrix.
            if (o->kind == SCENERY_GROUP)
                draw_group(o->group_index);
            else if (o->kind == SCENERY_EOBJ && o->eobj)
                draw_eobj(o->eobj);
            else if (o->kind == SCENERY_QUAD && o->quad)
                draw_textured_quad(o->quad);
            glPopMatrix();
        }
        glPopAttrib();
        last_draw_time = now;
    }
    // Outside the list test, so the sphere appears even when there are no scenery objects.
    if (acn_sphere.shown) draw_acn_sphere();
}

static void list_scenery() {
    int n = 0;
    for (SceneryObject* o = scenery_list.head; o; o = o->next, n++) {
        print_format("#%u, ", o->id);
        if (o->kind == SCENERY_QUAD) {
            print_text("textured quad: \n");
        } else if (o->kind == SCENERY_EOBJ) {
            print_format("object: %s ", o->eobj && o->eobj->name ? o->eobj->name : "");
            print_format(" loc %f %f %f  scale %f %f %f %f  flags %d\n", o->position.x, o->position.y, o->position.z,
                         o->scale, o->target_scale, o->grow_rate, o->shrink_rate, int(o->flags));
        }
    }
    print_format("%s\n", pluralize(n, "scenery object").c_str());
}

// Accepts an optional sign followed by at least one digit, so "-7" passes while "-", "" and "7.5"
// do not. Size is not checked.
static bool is_integer_word(const char* w) {
    if (*w == '-' || *w == '+') w++;
    if (!*w) return false;
    for (; *w; w++)
        if (*w < '0' || *w > '9') return false;
    return true;
}

// Works in two passes: all words are parsed first, and only then are the objects changed, so an
// error in any word leaves every object untouched. words[k] and values[k] must describe the same
// argument.
void set_scenery_options(char words[][260], const double* values, int count) {
    if (count < 1) return;
    bool rotate = false, offset = false, alpha = false, colour = false, zrot = false, axis = false;
    // The range passed on when `colour` is given without numbers.
    int lo = -1, hi = 1000111000;
    double r0 = 0, r1 = 0, p0 = 0, p1 = 0;
    Vec3 ax{0, 0, 1};
    for (int k = 0; k < count; k++) {
        const char* w = words[k];
        if (match_abbrev(w, "rotate")) {
            rotate = true;
        } else if (match_abbrev(w, "offset")) {
            offset = true;
        } else if (match_abbrev(w, "alpha")) {
            alpha = true;
        } else if (match_abbrev(w, "colour") || match_abbrev(w, "color")) {
            colour = true;
            // The numbers are optional, so the next word is taken only if it is an integer;
            // otherwise it is parsed as the next option. One number gives a range of a single
            // value, and two may come in either order: "colour 7 3" starts at 7..7 and ends as
            // 3..7.
            if (k + 1 < count && is_integer_word(words[k + 1])) {
                lo = hi = int(values[++k]);
                if (k + 1 < count && is_integer_word(words[k + 1])) {
                    const int other = int(values[++k]);
                    lo = other < lo ? other : lo;
                    hi = other > hi ? other : hi;
                }
            }
        } else if (match_abbrev(w, "zrot") || match_abbrev(w, "autorotate")) {
            // Four values must follow word k. With "autorotate 10 20 0 360" count is 5 and k is 0,
            // so 4 >= 5 is false and the option is accepted; one word fewer is refused.
            if (k + 4 >= count) {
                report_message("!autorotate needs four numbers: R0 R1 P0 P1");
                return;
            }
            zrot = true;
            r0 = values[k + 1], r1 = values[k + 2], p0 = values[k + 3], p1 = values[k + 4];
            k += 4;
            if (params.verbose >= 2)
                print_format("setting scenery auto rotation to (%f, %f) * T + (%f, %f)\n", r0, r1, p0, p1);
        } else if (match_abbrev(w, "axis")) {
            if (k + 3 >= count) {
                report_message("!axis needs three numbers");
                return;
            }
            const Vec3 v{values[k + 1], values[k + 2], values[k + 3]};
            k += 3;
            const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // Checked before normalising, which would divide by zero.
            if (len == 0) {
                report_message("!can't have the zero vector as a rotation axis");
                return;
            }
            axis = true;
            // Stored at unit length: (0, 3, 4) becomes (0, 0.6, 0.8).
            ax = Vec3{v.x / len, v.y / len, v.z / len};
            if (params.verbose >= 2) print_format("setting scenery auto rotation axis to (%f, %f, %f)\n", ax.x, ax.y, ax.z);
        } else if (match_abbrev(w, "scale")) {
        } else {
            report_format("unknown option `%s', choose from: rotate offset alpha colour autorotate", w);
            return;
        }
    }
    for (SceneryObject* o = scenery_list.head; o; o = o->next) {
        // Clears the old orientation bits before setting the new mode, since two modes left
        // together would be settled by the test order in draw_scenery. The other flags survive.
        if (rotate) o->flags = (o->flags & ~uint32_t(SCEN_ORIENT_MASK)) | scenery_settings.orientation_mode;
        if (offset) o->offset = scenery_settings.offset;
        if (alpha && o->kind == SCENERY_EOBJ) set_eobj_alpha(o->eobj, scenery_settings.alpha_factor);
        if (colour && o->kind == SCENERY_EOBJ) set_eobj_colour(o->eobj, scenery_entity_colour, lo, hi);
        if (axis) o->rotation_axis = ax;
        // Drawn separately for each object, so they do not turn in step. With r0 10 and r1 20, a
        // draw of 0.25 gives a rate of 12.5; equal bounds give every object the same value.
        if (zrot) {
            o->rotation_rate = r0 + (r1 - r0) * rand_uniform();
            o->rotation_phase = p0 + (p1 - p0) * rand_uniform();
        }
    }
}

static bool is_number(unsigned char type) { return (type & (ARG_REAL | ARG_INT)) != 0; }

// An optional value word: on/off/yes/no/true/false or a number; false when the word is none.
static bool value_word(const char* w, double number, unsigned char type, double* out) {
    // The words are compared exactly and before the numeric type is looked at. The comma operator
    // stores the value and then returns true; when false is returned, *out is left unset.
    if (!std::strcmp(w, "on") || !std::strcmp(w, "yes") || !std::strcmp(w, "true")) return *out = 1, true;
    if (!std::strcmp(w, "off") || !std::strcmp(w, "no") || !std::strcmp(w, "false")) return *out = 0, true;
    if (is_number(type)) return *out = number, true;
    return false;
}

// Changes the flag only if the second word is a recognised value, then prints the state in either
// case, so the bare subcommand works as a query. Any non-zero number means on.
static void switch_setting(int* flag, int argc, char argv[][kWordSize], double* d, unsigned char* t,
                           const char* label, const char* on, const char* off) {
    double v;
    if (argc >= 2 && value_word(argv[2], d[1], t[1], &v)) *flag = v != 0;
    print_format("%s%s", label, *flag ? on : off);
}

// Stores any number without a range check. A missing or non-numeric word leaves the value as it
// was, with no message.
static void real_setting(double* value, int argc, double* d, unsigned char* t, const char* name) {
    if (argc >= 2 && is_number(t[1])) {
        *value = d[1];
        if (params.verbose >= 2) print_format("scenery %s set to %f\n", name, *value);
    }
}

// Searched from the top and the first match wins, so the order decides which keyword an ambiguous
// abbreviation selects. Each spelling must agree with the is() test that handles it below.
static const char* const kKeywords[] = {
    "snapshot", "on",       "off",     "toggle",   "init",     "delete",  "offset", "avoid",   "dynamic",
    "rolling",  "movable",  "set",     "translate", "shift",   "rotate",  "cull",   "transform", "sort",
    "snsize",   "sncyl",    "snluxo",  "scale",    "wmincr",   "wmdecr",  "wmsize", "file",    "vscale",
    "alpha",    "dscale",   "detach",  "zrot",     "acn",      "map",     "group",  "priority", "push",
    "pop",      "eobjmat",  "eobjmeth", "object",  "knot",     "oknot",   "list",   "colour",  "color",
    "ofn",      "save",     "tritri",  "test",     "viewport"};

static int scenery_command(char argv[][kWordSize], int* ints, double* d, unsigned char* t, int argc) {
    if (!graphics_enabled) return 1;
    static bool hooked = false;
    if (!hooked) {
        register_reset_hook(reset_scenery, "scenery");
        hooked = true;
    }
    make_view_window_current();
    char first[kWordSize] = "list";
    if (argc >= 1) std::snprintf(first, sizeof first, "%s", argv[1]);
    const char* key = nullptr;
    for (const char* k : kKeywords) {
        const bool exact_only = !std::strcmp(k, "eobjmat") || !std::strcmp(k, "eobjmeth");
        if (exact_only ? !std::strcmp(first, k) : match_abbrev(first, k)) {
            key = k;
            break;
        }
    }
    if (!key) {
        report_format("!scenery: unknown option `%s'", first);
        return 1;
    }
    auto is = [key](const char* k) { return !std::strcmp(key, k); };
    const char* w2 = argc >= 2 ? argv[2] : "";
    const char* w3 = argc >= 3 ? argv[3] : "";
    auto D = [d, argc](int k) { return k <= argc ? d[k - 1] : 0.0; };
    auto I = [ints, argc](int k) { return k <= argc ? ints[k - 1] : 0; };
    bool redisplay = true;

    if (is("snapshot")) {
        make_scenery_snapshot(w2, I(2), I(3), argc - 1);
    } else if (is("on")) {
        scenery_shown = 1;
    } else if (is("off")) {
        scenery_shown = 0;
    } else if (is("toggle")) {
        scenery_shown = !scenery_shown;
    } else if (is("init")) {
        reset_scenery();
    } else if (is("delete")) {
        if (argc == 3 && match_abbrev(w2, "group"))
            delete_scenery_object(I(3));
        else if (argc >= 2)
            delete_scenery_by_name(w2);
        else
            delete_all_scenery();
    } else if (is("offset")) {
        if (argc >= 4) scenery_settings.offset = Vec3{D(2), D(3), D(4)};
    } else if (is("avoid")) {
        switch_setting(&scenery_settings.avoidance, argc, argv, d, t, "scenery avoidance is ", "on\n", "off\n");
    } else if (is("dynamic")) {
        switch_setting(&scenery_settings.dynamic, argc, argv, d, t, "scenery dynamics is ", "on\n", "off\n");
    } else if (is("rolling")) {
        switch_setting(&scenery_settings.rolling, argc, argv, d, t, "scenery rolling is ", "on\n", "off\n");
        execute_command_line(scenery_settings.rolling ? "group roll on" : "group roll off");
    } else if (is("movable")) {
        scenery_settings.movable = 1;
    } else if (is("set")) {
        set_scenery_options(argv + 2, d + 1, argc - 1);
    } else if (is("translate")) {
        if (argc >= 4)
            for (SceneryObject* o = scenery_list.head; o; o = o->next)
                o->position = Vec3{o->position.x + D(2), o->position.y + D(3), o->position.z + D(4)};
    } else if (is("shift")) {
        shift_bead_scenery(I(2));
    } else if (is("rotate")) {
        static const struct {
            const char* name;
            uint32_t mode;
        } modes[] = {{"billboard", SCEN_BILLBOARD}, {"orientation", SCEN_ORIENTATION}, {"yorientation", SCEN_YORIENTATION},
                     {"walk", SCEN_WALK},           {"testing", SCEN_TESTING},         {"none", 0}};
        bool found = false;
        for (const auto& m : modes)
            if (match_abbrev(w2, m.name)) {
                scenery_settings.orientation_mode = m.mode;
                found = true;
                break;
            }
        if (!found) report_message("!Unknown option, choose from: none  billboard  orientation  yorientation  walk");
    } else if (is("cull")) {
        cull_group_scenery(D(3));
    } else if (is("transform") || is("tritri")) {
    } else if (is("sort")) {
        switch_setting(&scenery_settings.sort, argc, argv, d, t, "Snapshot sorting is ", "on.\n", "off.\n");
    } else if (is("snsize")) {
        if (argc >= 2 && is_number(t[1])) {
            // Read within a million either way: 1e308 is no int, and past the window either way.
            const double asked = D(2);
            const int size = std::fabs(asked) < 1e6 ? int(asked) : (asked < 0 ? -1000000 : 1000000);
            int ww = 0, wh = 0;
            scenery_window_size(&ww, &wh);
            const int smallest = ww < wh ? ww : wh;
            if (size > smallest) {
                report_format("!snapshot viewport size must not be greater than minimum window dimensions (%d)", smallest);
                return 1;
            }
            if (size < 4 || size > 4096) {
                report_format("!absurd value of %d for snapshot viewport size", size);
                return 1;
            }
            snapshot_size = snapshot_reset_size = size;
        }
        print_format("Scenery snapshot is %d pixels, will reset to %d pixels upon a Quixoran reset.\n", snapshot_size,
                     snapshot_reset_size);
    } else if (is("sncyl")) {
        if (argc >= 2 && is_number(t[1])) snapshot_cyl_rad = D(2);
        print_format("scenery snapshot cyl-rad is %f\n", snapshot_cyl_rad);
    } else if (is("snluxo")) {
        switch_setting(&snapshot_luxo, argc, argv, d, t, "Scenery snapshot luxo mode is ", "on.\n", "off.\n");
    } else if (is("scale")) {
        real_setting(&scenery_settings.scale, argc, d, t, "scale");
    } else if (is("wmincr")) {
        real_setting(&scenery_settings.grow_rate, argc, d, t, "wmincr");
    } else if (is("wmdecr")) {
        real_setting(&scenery_settings.shrink_rate, argc, d, t, "wmdecr");
    } else if (is("wmsize")) {
        if (argc >= 3) set_scenery_target_scale(w2, D(3));
    } else if (is("file")) {
        if (argc >= 2) load_scenery_text_file(w2);
    } else if (is("vscale")) {
        real_setting(&eobj_vertex_scale, argc, d, t, "vertex scale");
    } else if (is("alpha")) {
        if (argc >= 2 && is_number(t[1])) forget_scenery_cache();
        real_setting(&scenery_settings.alpha_factor, argc, d, t, "alpha");
    } else if (is("dscale")) {
        real_setting(&scenery_settings.display_scale, argc, d, t, "display scale");
    } else if (is("detach")) {
        if (argc >= 2) detach_scenery(w2);
    } else if (is("zrot")) {
        print_format("%f * T + %f\n", D(2), D(3));
    } else if (is("acn") || is("map")) {
        acn_sphere_command(argv + 2, d + 1, argc - 1);
        redisplay = false;
    } else if (is("group")) {
        if (argc == 2) scenery_settings.group = I(2);
    } else if (is("priority")) {
        if (argc == 2) scenery_settings.priority = I(2);
    } else if (is("push")) {
        save_slot = SavedSettings{eobj_vertex_scale, scenery_settings.scale, scenery_settings.group,
                                  scenery_settings.priority, eobj_material};
    } else if (is("pop")) {
        eobj_vertex_scale = save_slot.vertex_scale;
        scenery_settings.scale = save_slot.scale;
        scenery_settings.group = save_slot.group;
        scenery_settings.priority = save_slot.priority;
        eobj_material = save_slot.material;
    } else if (is("eobjmat")) {
        if (argc == 2) eobj_material = I(2);
        print_format("eobj material is %d\n", eobj_material);
    } else if (is("eobjmeth")) {
        eobj_new_method = !eobj_new_method;
        print_format("%s method\n", eobj_new_method ? "new" : "old");
    } else if (is("object") || is("viewport")) {
        const int made = add_scenery_file(key, argc >= 2 ? argv[2] : "", w3, I(3), argc, D(3), D(4), D(5), D(6),
                                          D(4), D(5));
        (void)made;
    } else if (is("knot") || is("oknot")) {
        add_group_scenery(w2, I(2), w3, argc, D(3), D(4), D(5), D(6), D(4), D(5), is("oknot"));
    } else if (is("list")) {
        list_scenery();
        redisplay = false;
    } else if (is("colour") || is("color")) {
        if (argc == 4) {
            scenery_entity_colour[0] = D(2), scenery_entity_colour[1] = D(3), scenery_entity_colour[2] = D(4);
        } else if (argc == 2) {
            double c[3];
            char spec[kWordSize];
            std::snprintf(spec, sizeof spec, "%s", w2);
            if (!colour_spec_to_rgb_array(spec, c)) return 1;
            for (int k = 0; k < 3; k++) scenery_entity_colour[k] = c[k];
        }
        if (params.verbose >= 2)
            print_format("scenery EOBJ colour set to (%f, %f, %f)\n", scenery_entity_colour[0], scenery_entity_colour[1],
                         scenery_entity_colour[2]);
    } else if (is("ofn")) {
        switch_setting(&eobj_fancy_normal_order, argc, argv, d, t, "using old fancy normals: ", "yes\n", "no\n");
    } else if (is("save")) {
        save_scenery(w2, w3, argc);
    } else if (is("test")) {
        if (argc >= 7) {
            const Vec3 a{D(2), D(3), D(4)}, b{D(5), D(6), D(7)};
            const Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            Matrix4& m = scenery_test_frame;
            m = kIdentityMatrix4;
            const Vec3 cols[3] = {a, b, c};
            for (int k = 0; k < 3; k++) {
                m.m[4 * k] = cols[k].x, m.m[4 * k + 1] = cols[k].y, m.m[4 * k + 2] = cols[k].z, m.m[4 * k + 3] = 0;
            }
        }
    }
    if (redisplay) redisplay_view_window();
    return 1;
}

void register_scenery_commands() { register_command("scenery,scen,scene", scenery_command); }
