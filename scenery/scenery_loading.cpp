// Making scenery objects from entity files (one-entry cache, the resident object), entity text,
// knot sources, component groups and snapshots, and writing all entity scenery into one file.
#include "scenery/scenery_loading.h"

#include <GL/gl.h>
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "fourd/view_4d.h"
#include "model/bead_parameter.h"
#include "model/component_groups.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/display_commands.h"
#include "render/scene/draw_knot.h"
#include "render/lighting/textures.h"
#include "scenery/eobj.h"
#include "scenery/scenery_objects.h"

// Builds scenery objects from entity files, entity text, the knot, component groups and rendered
// pictures, and writes the entities of the list out as one file. The command entry points check
// their words and settle a placement before they create a list object, so a refusal adds nothing
// to the list. Entity objects are shared by reference count: each list object and the resident
// hold one reference, while the one-entry cache holds a bare pointer. That cache must therefore be
// forgotten before the object it points to is freed. Saving runs the other way, walking the list
// and merging its entities into one numbered vertex list.
static eOBJ* eobj_from_tube_surface(int flags);

SceneryHooks scenery_hooks = {nullptr, nullptr};
// Used for entity files and for the knot sources except `.tube`, which passes its own flags. It is
// also part of the cache key.
static int scenery_entity_flags = 0;
int snapshot_size = 128, snapshot_reset_size = 128;
double snapshot_cyl_rad = 0.9;
int snapshot_luxo = 0;
// Advances only for snapshots asked for without words, so these go to components 0, 1, 2 and so
// on.
static int snapshot_counter = 0;

namespace {
// The name as the caller gave it, before the suffix is added: `ball` and `ball.eobj` are different
// keys.
std::string cache_name;
eOBJ* cache_object = nullptr;  // not counted as a reference
int cache_flags = 0;
bool cache_valid = false;
eOBJ* resident = nullptr;      // one reference
}  // namespace

// Releases nothing, because the cache never took a reference; list objects that use the entity are
// unaffected.
void forget_scenery_cache() {
    cache_name.clear();
    cache_object = nullptr;
    cache_valid = false;
}
eOBJ* cached_scenery_eobj() { return cache_valid ? cache_object : nullptr; }
// Gives back the resident's single reference and clears the pointer, so that the same reference
// can't be given back twice.
void release_resident_eobj() {
    release_eobj(resident);
    resident = nullptr;
}
// The size returns to snapshot_reset_size, not to a constant; snapshot_luxo and the running
// counter are left as they are.
void reset_snapshot_settings() {
    snapshot_size = snapshot_reset_size;
    snapshot_cyl_rad = 0.9;
}
void reset_entity_flags() { scenery_entity_flags = 0; }
void scenery_window_size(int* width, int* height) {
    *width = glutGet(GLUT_WINDOW_WIDTH);
    *height = glutGet(GLUT_WINDOW_HEIGHT);
}

// True when word is a non-empty prefix of name: `.co` fits `.comp`, `.comps` does not. Without the
// test for an empty word, a comparison over zero characters would match every name.
static bool abbreviates(const char* word, const char* name) {
    return word[0] && std::strncmp(word, name, std::strlen(word)) == 0;
}

// Only ever raises scenery_obstacles_present; reading an entity that is not an obstacle leaves an
// earlier 1 standing.
static void note_obstacle(eOBJ* o) {
    if (o->flags & EOBJ_OBSTACLE) scenery_obstacles_present = 1;
    if (params.verbose >= 4)
        print_format("EOBJ `%s' %ssuccessfully read\n", o->name ? o->name : "",
                     (o->flags & EOBJ_OBSTACLE) ? "(ACTIVE) " : "");
}

// The entity object a file name stands for: a knot source, the resident object or a file through
// the cache. Null after the message.
static eOBJ* entity_for_file(const char* file, int count, bool* data_instance) {
    *data_instance = false;
    // Knot sources exist only in the two-word form. The order of the tests settles short words:
    // `.` alone fits all four names and becomes `.comp`. A dotted word that fits none goes on to
    // be tried as a file name.
    if (count == 2 && file[0] == '.') {
        int mode = 0;
        if (abbreviates(file, ".comp")) mode = 1;
        else if (abbreviates(file, ".link")) mode = 2;
        else if (abbreviates(file, ".filament")) mode = 4;
        else if (abbreviates(file, ".tube")) mode = 5;
        if (mode) {
            eOBJ* o = nullptr;
            if (mode == 5) {
                o = eobj_from_tube_surface(6);
                if (o) {
                    if (scenery_settings.alpha_factor != 1.0) set_eobj_alpha(o, scenery_settings.alpha_factor);
                    // Component 0 speaks for the whole knot here, since eobj_from_tube_surface
                    // returns an object only for a knot of exactly one component.
                    const ComponentRecord& c = knot.component_table[0];
                    const double colour[3] = {c.red, c.green, c.blue};
                    set_eobj_colour(o, colour, 0, 9999);
                }
            } else {
                o = eobj_from_knot(mode, uint32_t(scenery_entity_flags));
            }
            if (!o) {
                print_text("Something terrible happened, can't do it!\n");
                return nullptr;
            }
            print_text("Current link installed as scenery object\n");
            // Returned without entering the cache, so each request builds a new entity from the
            // knot as it stands, and an entity file cached earlier stays cached.
            return o;
        }
    }
    // Only the first character is looked at, so whatever follows the bar is ignored.
    if (file[0] == '|') {
        if (!resident) report_message("!no resident EOBJ loaded");
        return resident;
    }
    // Flags belong to the key because they are handed to the reader: after `.flags` changes them,
    // the same name is read again. A hit returns the very same entity, and the caller adds its own
    // reference.
    if (cache_valid && cache_object && cache_name == file && cache_flags == scenery_entity_flags) {
        *data_instance = true;
        return cache_object;
    }
    // Forgotten before the file is opened, so a failed load leaves the cache empty instead of
    // keeping the previous entry.
    forget_scenery_cache();
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", file);
    add_suffix_if_missing(".eobj", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "r", &f) || !f) return nullptr;
    if (params.verbose >= 2) print_format("loading `%s'\n", name);
    eOBJ* o = read_entity_file(f, uint32_t(scenery_entity_flags), scenery_settings.alpha_factor);
    close_file(f);
    if (!o) return nullptr;
    if (scenery_settings.alpha_factor != 1.0) set_eobj_alpha(o, scenery_settings.alpha_factor);
    cache_name = file;
    cache_object = o;
    cache_flags = scenery_entity_flags;
    cache_valid = true;
    note_obstacle(o);
    return o;
}

// The attachment of the count-4 forms; false after the message when the index is absurd.
static bool attachment_ok(uint32_t attach, double value, const char* comp_msg, const char* bead_msg, bool with_value) {
    // An arclength value is a share of the knot: 0.25 with 200 beads gives index 50. Rounding down
    // instead of towards zero makes -0.5 become -1, which is refused, where truncation would let
    // it through as 0. The limits are the capacities, not the present counts, and a text
    // attachment has no range check.
    double v = attach == SCEN_ARCLENGTH ? value * knot.bead_count : value;
    const int index = int(std::lround(std::floor(v)));
    if (attach & (SCEN_BCOMP | SCEN_ECOMP | SCEN_CMCOMP)) {
        if (index < 0 || index >= knot.component_capacity) {
            if (with_value) report_format(comp_msg, index);
            else report_message(comp_msg);
            return false;
        }
    } else if (attach & (SCEN_BEAD | SCEN_ARCLENGTH)) {
        if (index < 0 || index >= knot.bead_capacity) {
            if (with_value) report_format(bead_msg, index);
            else report_message(bead_msg);
            return false;
        }
    }
    return true;
}

static bool something_attached(uint32_t attach, double value) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if ((o->flags & attach) && o->attachment_index == int(value)) return true;
    return false;
}

// The placement shared by entity and group objects; false (nothing made) on a refusal.
struct Placement {
    // Zero means the object is not attached to the knot, and value is then unused.
    uint32_t attach = 0;
    double value = 0;
    Vec3 position{0, 0, 0};
    bool follows = false, four_d = false;
    double p4[4] = {0, 0, 0, 0};
};

static int placement_of(int count, const char* word, double x, double y, double z, double w, double value,
                        double value2, bool group, Placement* p) {
    // count includes the keyword and the source word. Two or three words keep the defaults, which
    // is the origin without attachment; four give an attachment and its value; five give three
    // coordinates or `mbead` with two bead parameters; six give a point in four dimensions.
    if (count == 2 || count == 3) return 1;
    if (count == 4) {
        p->attach = parse_attach_keyword(word);
        if (!p->attach) return 0;
        p->value = value;
        return group ? attachment_ok(p->attach, value, "!illegal value for component number",
                                     "!illegal value for bead number", false)
                     : attachment_ok(p->attach, value, "!ridiculous value of %d for component number",
                                     "!absurd value of %d for bead number", true);
    }
    // Must be tested before the plain five-word form, which has the same number of words and would
    // take the coordinates instead. The midpoint is worked out once: no attachment is recorded, so
    // the object does not track the two beads later.
    if (count == 5 && std::strcmp(word, "mbead") == 0) {
        Vec3 a, b;
        if (!point_at_bead_parameter(&a, value) || !point_at_bead_parameter(&b, value2)) return 0;
        midpoint(&p->position, &a, &b);
        print_format("scenery located at (%f, %f, %f) midpoint of beads %.1f and %.1f\n", p->position.x,
                     p->position.y, p->position.z, value, value2);
        return 1;
    }
    // The only form that takes up the movable setting; attached, midpoint and four-dimensional
    // objects don't get SCEN_FOLLOWS here.
    if (count == 5) {
        p->position = Vec3{x, y, z};
        p->follows = scenery_settings.movable != 0;
        return 1;
    }
    if (count == 6) {
        p->four_d = true;
        p->p4[0] = x, p->p4[1] = y, p->p4[2] = z, p->p4[3] = w;
        return 1;
    }
    report_message("!bad use of this command");
    return 0;
}

static void apply_placement(SceneryObject* o, const Placement& p) {
    o->position = p.position;
    if (p.attach) set_scenery_attachment(o, p.attach, p.value);
    if (p.follows) o->flags |= SCEN_FOLLOWS;
    if (p.four_d) {
        o->flags |= SCEN_FOUR_D;
        o->x4 = p.p4[0], o->y4 = p.p4[1], o->z4 = p.p4[2], o->w4 = p.p4[3];
        // Projects the point into the position used for drawing, while x4 to w4 keep the original
        // coordinates. With no projection installed, the position stays at the origin that this
        // form carries.
        if (project_4d_point) {
            double q[3];
            project_4d_point(q, o->x4, o->y4, o->z4, o->w4);
            o->position = Vec3{q[0], q[1], q[2]};
        }
    }
    o->flags |= scenery_settings.orientation_mode;
}

int add_scenery_file(const char* keyword, const char* file, const char* word, int integer, int count, double x,
                     double y, double z, double w, double value, double value2) {
    const bool viewport = std::strcmp(keyword, "viewport") == 0;
    // A viewport object has only x and y, so the call is turned into the five-word form with z at
    // zero, however many words came in.
    if (viewport) {
        count = 5;
        z = 0;
    }
    if (scenery_settings.avoidance && count >= 3) {
        const uint32_t attach = parse_attach_keyword(word);
        if (attach && something_attached(attach, value)) {
            print_format("something already attached %s %f, ignoring\n", word, value);
            return 0;
        }
    }
    // A setting, not a source, so it is handled before any placement or loading. With two words it
    // only prints the current flags; with three or more it stores integer first.
    if (count >= 2 && std::strcmp(file, ".flags") == 0) {
        if (count >= 3) scenery_entity_flags = integer;
        print_format("eobj flags set to %d\n", scenery_entity_flags);
        return 1;
    }
    if (count <= 1) {
        report_message("!Needs a filename");
        return 0;
    }
    const bool make_resident = count == 3 && std::strcmp(word, "resident") == 0;
    Placement place;
    if (make_resident)
        place.position = Vec3{108, 16008, 1022};
    else if (!placement_of(count, word, x, y, z, w, value, value2, false, &place))
        return 0;
    bool data_instance = false;
    eOBJ* o = entity_for_file(file, count, &data_instance);
    if (!o) return 0;
    if (make_resident) {
        print_text("making scenery resident\n");
        // The new reference is taken before the old one is released because both may be the same
        // entity: with `|` as the file, o is already the resident. If that held its only
        // reference, the count goes from 1 to 2 and back to 1; in the other order it would reach 0
        // first.
        o->reference_count++;
        release_resident_eobj();
        resident = o;
    }
    // Making an entity resident also puts it in the list, so it gains two references in that case,
    // one for each holder.
    SceneryObject* s = create_scenery_object(SCENERY_EOBJ, 0);
    s->eobj = o;
    o->reference_count++;
    apply_placement(s, place);
    if (viewport) s->flags |= SCEN_VIEWPORT;
    if (data_instance && params.Debug) print_text("data instance of previous scenery object\n");
    return 1;
}

// Uses the five-word form, so the movable setting applies. Taking the tail as the result relies on
// create_scenery_object appending to the list.
SceneryObject* add_scenery_file_at(const char* file, const Vec3& position) {
    if (!add_scenery_file("object", file, "", 0, 5, position.x, position.y, position.z, 0, 0, 0)) return nullptr;
    return scenery_list.tail;
}

// Bypasses the cache and the placement step; the object keeps the position it was created with.
// Null text is read as empty text.
SceneryObject* add_scenery_from_string(const char* text, int flags) {
    std::istringstream in(text ? text : "");
    eOBJ* o = read_entity_file(in, uint32_t(flags), scenery_settings.alpha_factor);
    if (!o) return nullptr;
    note_obstacle(o);
    SceneryObject* s = create_scenery_object(SCENERY_EOBJ, 0);
    s->eobj = o;
    o->reference_count++;
    return s;
}

int load_scenery_text_file(const char* path) {
    // Only a regular file: a FIFO would wait for a writer for ever and a device such as /dev/zero
    // never ends.
    bool not_regular = false;
    FILE* in = open_regular_file(path, "r", &not_regular);
    if (!in) {
        if (not_regular) report_formatted_string("!not reading `%s': not a regular file", path);
        else report_format("!can't open file %s", path);
        return 0;
    }
    std::string all;
    char block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) all.append(block, got);
    std::fclose(in);
    // Handed over as a C string, so the text ends at the first zero byte in the file.
    return add_scenery_from_string(all.c_str(), 2) ? 1 : 0;
}

static eOBJ* eobj_from_tube_surface(int flags) {
    if (knot.component_count != 1) {
        report_message("!only works for 1 components knots");
        return nullptr;
    }
    if (!scenery_hooks.write_tube_mesh) {
        report_message("!tube meshes are not available in this build");
        return nullptr;
    }
    // The tube is meshed as an open component; the knot's own closed word is put back afterwards
    // so that making scenery never opens the user's knot.
    const int32_t closed = knot.component_table[0].closed;
    knot.component_table[0].closed = 0;
    std::stringstream text;
    scenery_hooks.write_tube_mesh(text);
    knot.component_table[0].closed = closed;
    return read_entity_file(text, uint32_t(flags), scenery_settings.alpha_factor);
}

int add_group_scenery(const char* group_word, int group_number, const char* word, int count, double x, double y,
                      double z, double w, double value, double value2, int relative) {
    if (count <= 1) {
        report_message("!needs an index");
        return 0;
    }
    int group = group_number;
    // A leading digit means the number already parsed into group_number is used; any other word is
    // looked up by name.
    if (!(group_word[0] >= '0' && group_word[0] <= '9')) {
        group = find_group_by_name(group_word);
        if (group < 0 || group >= group_count()) {
            report_format("!unknown group name `%s", group_word);
            return 0;
        }
    }
    Placement place;
    // Three words are refused here although placement_of accepts them for the file command's
    // `resident`. It gives no message for that count, hence the separate one.
    if (count == 3 || !placement_of(count, word, x, y, z, w, value, value2, true, &place)) {
        if (count == 3) report_message("!bad use of this command");
        return 0;
    }
    SceneryObject* s = create_scenery_object(SCENERY_GROUP, 0);
    s->group_index = group;
    apply_placement(s, place);
    s->start_position = s->position;
    // Stores the position relative to where the group is now. With a placement of (5, 0, 0) and
    // the group at (2, 1, 0), position becomes (3, -1, 0), while start_position keeps (5, 0, 0).
    if (relative) {
        Vec3 g{0, 0, 0};
        get_group_position(group, &g);
        s->position = Vec3{s->position.x - g.x, s->position.y - g.y, s->position.z - g.z};
    }
    return 1;
}

// Renders the knot into a square at the window's lower-left corner and takes it as a texture on a
// billboard; near-black pixels become transparent.
int make_scenery_snapshot(const char* word, int first, int second, int count) {
    // Without words the picture goes to the next component by the counter, which advances even if
    // a check below refuses; one word gives the component index; more give an attachment keyword
    // and its index.
    uint32_t attach = SCEN_BCOMP;
    int index = 0;
    if (count <= 0) {
        index = snapshot_counter++;
    } else if (count == 1) {
        index = first;
    } else {
        attach = parse_attach_keyword(word);
        if (!attach) return 0;
        index = second;
    }
    int ww = 0, wh = 0;
    scenery_window_size(&ww, &wh);
    const int size = snapshot_size;
    const int smallest = ww < wh ? ww : wh;
    // OpenGL leaves pixels outside the window undefined, so the square has to fit inside it: an
    // 800 by 600 window allows 600 and refuses 601.
    if (size > smallest) {
        report_format("!snapshot viewport size must not be greater than minimum window dimensions (%d)", smallest);
        return 0;
    }
    if (size < 4 || size > 4096) {
        report_format("!absurd value of %d for snapshot viewport size", size);
        return 0;
    }
    if (!scenery_hooks.read_frame_buffer) {
        report_message("!snapshots are not available in this build");
        return 0;
    }
    // Paired with the call with 1 at the end. All refusals come before this line; a return added
    // between the two would leave the drawing settings, the beads and the GL state changed.
    stash_drawing_parameters(0);
    // "fitto" rescales the beads for the picture; the knot itself gets its own positions back.
    const std::vector<Vec3> beads(knot.bead_positions, knot.bead_positions + knot.bead_count);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    const double saved_radius = params.cyl_rad;
    params.cyl_rad = snapshot_cyl_rad;
    execute_command_line("fitto 9");
    if (snapshot_luxo) execute_command_line("luxo");

    // Covers the matrix mode, buffers, viewport and clear colour, but not the matrices themselves,
    // which is why each of the two stacks gets its own push and pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLint viewport[4];
    GLfloat clear[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, size, size);
    // The background has to be black, because blackness is what marks a pixel as transparent
    // further down.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    draw_knot();
    glReadBuffer(GL_BACK);
    // The hook may change both values; a picture of another size than the one asked for is dropped
    // below.
    int w = size, h = size;
    unsigned char* pixels = scenery_hooks.read_frame_buffer(&w, &h);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);

    int made = 0;
    if (pixels && w == size && h == size) {
        for (long i = 0; i < long(w) * h; i++) {
            unsigned char* p = pixels + 4 * i;
            // The three colours are summed: (6, 6, 7) gives 19 and turns transparent, (7, 7, 6)
            // gives 20 and stays opaque. Very dark parts of the knot itself vanish in the same
            // way.
            p[3] = (int(p[0]) + p[1] + p[2] < 20) ? 0 : 255;
        }
        SceneryObject* s = create_scenery_object(SCENERY_QUAD, attach | SCEN_BILLBOARD);
        s->attachment_index = index;
        s->offset = scenery_settings.offset;
        if (attach == SCEN_TXT) s->flags |= SCEN_FIXED_SIZE;
        s->quad->texture = make_mipmapped_texture(pixels, w, h, GL_RGBA);
        made = 1;
    }
    // Reached on the failing path too; free accepts null, and the hook's buffer has to come from
    // malloc.
    std::free(pixels);
    glPopAttrib();
    params.cyl_rad = saved_radius;
    // Copied back only if the commands above left the number of beads alone; otherwise the saved
    // positions would not match the array.
    if (knot.bead_count == int(beads.size())) std::copy(beads.begin(), beads.end(), knot.bead_positions);
    params.locdirty = 1;
    params.dirty = 1;
    stash_drawing_parameters(1);
    return made;
}

// Face indices refer to one combined vertex list, so all vertices are written first and each
// entity's faces are shifted by the vertices before it. With entities of 8 and 12 vertices the
// header says 20 and the offsets are 0 and 8. Both passes must visit the list in the same order.
// With no vertices nothing is written and the result is 0.
int write_scenery_entities(std::ostream& out, const char* title) {
    int total = 0;
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj) total += o->eobj->vertex_count;
    if (total == 0) return 0;
    out << "# " << title << "\n" << total << "\n";
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj) write_eobj(out, o->eobj, 0, 0);
    int offset = 0;
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj) {
            write_eobj(out, o->eobj, 1, offset);
            offset += o->eobj->vertex_count;
        }
    return total;
}

int save_scenery(const char* file, const char* title, int count) {
    int total = 0;
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj) total += o->eobj->vertex_count;
    // Checked before the file is opened, since opening for writing would already have emptied an
    // existing file.
    if (total == 0) {
        report_message("!nothing to save");
        return 0;
    }
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", (count >= 2 && file && file[0]) ? file : "scenery");
    add_suffix_if_missing(".eobj", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 0;
    std::ostringstream text;
    // Without a title of its own, the save is headed by the file name, suffix included.
    write_scenery_entities(text, count >= 3 && title ? title : name);
    const std::string s = text.str();
    std::fwrite(s.data(), 1, s.size(), f);
    // Buffered data may reach the disk only at closing, so a failed close counts as a failed save.
    if (!close_file(f)) return 0;
    if (params.verbose) print_format("scenery saved to file `%s'\n", name);
    return 1;
}
