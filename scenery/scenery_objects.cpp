// The scenery list and its settings: creation, attachment to the knot, the back-to-front sort,
// removal, the dynamic drift, obstacles and the scenery reset.
#include "scenery/scenery_objects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/forces.h"
#include "fourd/view_4d.h"
#include "model/component_groups.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "render/overlays/orientation_arrows.h"
#include "scenery/acn_sphere.h"
#include "scenery/eobj.h"
#include "scenery/scenery_loading.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/text/txt.h"

// Keeps the doubly linked list of scenery objects and the work done on it. Creation appends an
// object that takes the current settings; attachment turns a component, bead, text or 4D reference
// into a position, which callers refresh through update_scenery_position. The sort projects the
// positions, orders the objects back to front and relinks the list itself, so list order after a
// sort is drawing order and not creation order. Removals go through free_scenery_object, which
// releases what the object holds, unlinks it and deletes it. The list owns its objects, so a
// pointer kept elsewhere dangles after a removal or a reset.
SceneryList scenery_list;
ScenerySettings scenery_settings;
// Deleting an object doesn't free its number for reuse. reset_scenery starts again at 0, which
// can't clash because it also empties the list.
static uint32_t scenery_id_counter = 0;
int scenery_shown = 0;
// These three are aliases of the settings' fields, not copies: a write through either name is what
// create_scenery_object reads next.
int& scenery_dynamic = scenery_settings.dynamic;
int& scenery_movable = scenery_settings.movable;
int& scenery_group = scenery_settings.group;
int scenery_obstacles_present = 0;

static void screen_of(Vec3* window, const Vec3* world) { world_to_screen(window, world); }
SceneryServices scenery_services = {elapsed_seconds, screen_of};

// Appends at the tail and leaves ownership with the list; free_scenery_object is the way to
// destroy the result. A quad gets its TexturedQuad here, while an entity's eobj and a group's
// group_index are left for the caller to fill in.
SceneryObject* create_scenery_object(int kind, uint32_t flags) {
    SceneryObject* o = new SceneryObject();
    if (kind == SCENERY_QUAD) o->quad = new TexturedQuad();
    o->previous = scenery_list.tail;
    if (scenery_list.tail)
        scenery_list.tail->next = o;
    else
        scenery_list.head = o;
    scenery_list.tail = o;
    o->id = scenery_id_counter++;
    o->group = scenery_settings.group;
    o->priority = scenery_settings.priority;
    o->flags = flags;
    o->kind = kind;
    // The setting can add the flag but doesn't remove one that the caller passed in flags.
    if (scenery_settings.dynamic) o->flags |= SCEN_DYNAMIC;
    o->rolling = scenery_settings.rolling ? 1 : 0;
    // Both scales start equal; set_scenery_target_scale later moves just the target.
    o->scale = o->target_scale = scenery_settings.scale;
    o->grow_rate = scenery_settings.grow_rate;
    o->shrink_rate = scenery_settings.shrink_rate;
    o->creation_time = o->last_rolling_update = scenery_services.now();
    o->offset = scenery_settings.offset;
    return o;
}

int scenery_object_count() {
    int n = 0;
    for (SceneryObject* o = scenery_list.head; o; o = o->next) n++;
    return n;
}

// The first entry that match_abbrev accepts wins, so the table's order decides when a short word
// fits several names.
uint32_t parse_attach_keyword(const char* word) {
    static const struct {
        const char* name;
        uint32_t flag;
    } table[] = {{"bcomp", SCEN_BCOMP}, {"ecomp", SCEN_ECOMP}, {"cmcomp", SCEN_CMCOMP},
                 {"bead", SCEN_BEAD},   {"arclength", SCEN_ARCLENGTH}, {"txt", SCEN_TXT}};
    for (const auto& t : table)
        if (match_abbrev(word, t.name)) return t.flag;
    report_message("!Unknown option, try one of:  bead  bcomp  ecomp  arclength  txt");
    return 0;
}

// Arc length is a fraction of the whole knot: v beads' worth after scaling by the bead count.
void set_scenery_attachment(SceneryObject* o, uint32_t attach, double value) {
    // With 200 beads, arclength 0.2525 becomes bead value 50.5, hence index 50 and fraction 0.5.
    // SCEN_ARCLENGTH itself is thus not stored in the flags.
    if (attach == SCEN_ARCLENGTH) {
        value *= knot.bead_count;
        attach = SCEN_BEAD;
    }
    // Clearing the whole mask first keeps an object to one kind of attachment at a time.
    o->flags = (o->flags & ~uint32_t(SCEN_ATTACH_MASK)) | attach;
    // Floor, not truncation, keeps the fraction in 0 to 1 for negative values too: -0.5 gives
    // index -1 and fraction 0.5. The index isn't checked here; update_scenery_position refuses one
    // out of range.
    o->attachment_index = int(std::lround(std::floor(value)));
    o->fraction = value - o->attachment_index;
}

// The attachment flags are tested in turn and the first match sets the position. An object without
// an attachment keeps its position and still returns true; on false the position is unchanged.
bool update_scenery_position(SceneryObject* o) {
    const int k = o->attachment_index;
    if (o->flags & (SCEN_BCOMP | SCEN_ECOMP)) {
        if (k < 0 || k >= knot.component_count) return false;
        const ComponentRecord& c = knot.component_table[k];
        o->position = knot.bead_positions[(o->flags & SCEN_BCOMP) ? c.first_bead : c.last_bead];
    } else if (o->flags & SCEN_BEAD) {
        if (k < 0 || k >= knot.bead_count) return false;
        // The far end comes from next_bead and not from k + 1, so the interpolation follows the
        // knot's own linkage where a component closes.
        interpolate_vectors(&o->position, &knot.bead_positions[k], &knot.bead_positions[knot.next_bead[k]],
                            o->fraction);
    } else if (o->flags & SCEN_CMCOMP) {
        if (k < 0 || k >= knot.component_count) return false;
        component_centre(&o->position, k);
    } else if (o->flags & SCEN_TXT) {
        txt_anchor_world_position(&o->position, k);
    }
    // Runs last, so a 4D point overrides a position just taken from an attachment. The projection
    // is a function pointer and may be unset.
    if ((o->flags & SCEN_FOUR_D) && project_4d_point) {
        double p[3];
        project_4d_point(p, o->x4, o->y4, o->z4, o->w4);
        o->position = Vec3{p[0], p[1], p[2]};
    }
    return true;
}

// Bead 0 is the fallback for unattached objects, other attachments and indices out of range, so
// the result doesn't show whether an attachment was found.
int scenery_object_bead(const SceneryObject* o) {
    const int k = o->attachment_index;
    if ((o->flags & (SCEN_BCOMP | SCEN_ECOMP)) && k >= 0 && k < knot.component_count)
        return (o->flags & SCEN_BCOMP) ? knot.component_table[k].first_bead : knot.component_table[k].last_bead;
    if ((o->flags & SCEN_BEAD) && k >= 0 && k < knot.bead_count) return k;
    return 0;
}

// Back to front: larger window depth first, then higher priority; equal pairs compare equal so
// that the order is a strict weak ordering.
static bool drawn_before(const SceneryObject* a, const SceneryObject* b) {
    if (a->screen_depth != b->screen_depth) return a->screen_depth > b->screen_depth;
    return a->priority > b->priority;
}

// Refilled by each sort. Between sorts its pointers may refer to deleted objects, so they must not
// be followed.
static std::vector<SceneryObject*> sort_array;

// Refreshes the screen coordinates of every object, sorts pointers to them, then rebuilds both
// link directions from the sorted array.
void scenery_sort() {
    sort_array.clear();
    for (SceneryObject* o = scenery_list.head; o; o = o->next) {
        Vec3 w;
        scenery_services.to_screen(&w, &o->position);
        o->screen_x = w.x;
        o->screen_y = w.y;
        o->screen_depth = w.z;
        // The fixed depth replaces the projected one only for an entity whose first part has no
        // texture and which isn't marked transparent. Such models tie with one another, so
        // priority orders them. An entity with missing data keeps its projected depth.
        if (o->kind == SCENERY_EOBJ) {
            if (!o->eobj) {
                if (params.Debug) std::fputs("NULL pointer in scenery_sort()!\n", stderr);
            } else if (!o->eobj->first_entity) {
                if (params.Debug) std::fputs("NULL pointer (first_entity) in scenery_sort()!\n", stderr);
            } else if (!o->eobj->first_entity->texture && !(o->eobj->flags & EOBJ_TRANSPARENT)) {
                o->screen_depth = 100000.0;  // opaque models first
            }
        }
        sort_array.push_back(o);
    }
    // Stability keeps full ties in their present list order, so they don't swap places from one
    // sort to the next.
    std::stable_sort(sort_array.begin(), sort_array.end(), drawn_before);
    SceneryObject* prev = nullptr;
    for (SceneryObject* o : sort_array) {
        o->previous = prev;
        if (prev)
            prev->next = o;
        else
            scenery_list.head = o;
        prev = o;
    }
    // The last object's next still holds its link from before the sort, which could make the list
    // circular. With an empty list prev is null and so is the tail.
    if (prev) prev->next = nullptr;
    scenery_list.tail = prev;
}

const void* scenery_sort_array_data() { return sort_array.data(); }

// Repairs the neighbours, or head and tail at the ends. The object's own links stay as they were.
static void unlink(SceneryObject* o) {
    if (o->previous)
        o->previous->next = o->next;
    else
        scenery_list.head = o->next;
    if (o->next)
        o->next->previous = o->previous;
    else
        scenery_list.tail = o->previous;
}

// The pointer is invalid afterwards, so a loop must read next before calling this.
void free_scenery_object(SceneryObject* o) {
    if (o->kind == SCENERY_EOBJ) {
        release_eobj(o->eobj);
        // The cache is dropped with any entity, whether or not it was the cached one.
        forget_scenery_cache();
    } else if (o->kind == SCENERY_QUAD && o->quad) {
        if (o->quad->texture && eobj_gl.delete_texture) eobj_gl.delete_texture(o->quad->texture);
        delete o->quad;
    }
    unlink(o);
    delete o;
}

// Frees each object the predicate accepts and returns how many went. The predicate must not remove
// objects itself, since the saved next pointer could then dangle.
template <class Pred>
static int remove_where(Pred pred) {
    int removed = 0;
    for (SceneryObject* o = scenery_list.head; o;) {
        SceneryObject* next = o->next;
        if (pred(o)) {
            free_scenery_object(o);
            removed++;
        }
        o = next;
    }
    return removed;
}

static bool named(const SceneryObject* o, const char* name) {
    return o->kind == SCENERY_EOBJ && o->eobj && o->eobj->name && std::strcmp(o->eobj->name, name) == 0;
}

void delete_all_scenery() {
    remove_where([](SceneryObject*) { return true; });
    forget_scenery_cache();
}

// Removes the first exact match in list order; further objects of that name stay. The return is
// needed because the loop would otherwise read next from freed memory.
void delete_scenery_by_name(const char* name) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (named(o, name)) {
            free_scenery_object(o);
            redisplay_view_window();
            return;
        }
}

// The argument is the group number stored at creation from the settings, not an object id or a
// component group's index.
void delete_scenery_object(int group) {
    remove_where([group](SceneryObject* o) { return o->group == group; });
}

// A group's position is an offset from where its component group lies, so the two heights are
// added before the test: 2 and -5 give -3, which a limit of -1 removes.
void cull_group_scenery(double limit) {
    remove_where([limit](SceneryObject* o) {
        if (o->kind != SCENERY_GROUP) return false;
        Vec3 g{0, 0, 0};
        get_group_position(o->group_index, &g);
        return o->position.y + g.y < limit;
    });
}

// Acts on every exact match. The objects stay where they last were, and SCEN_FOLLOWS lies outside
// the mask, so a following object goes on following.
void detach_scenery(const char* name) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (named(o, name)) o->flags &= ~uint32_t(SCEN_ATTACH_MASK);
}

// Matches by prefix, unlike deletion and detaching: "ball" also reaches "ball2", and an empty name
// reaches every named entity.
void set_scenery_target_scale(const char* name, double scale) {
    const size_t n = std::strlen(name);
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj && o->eobj->name && std::strncmp(o->eobj->name, name, n) == 0)
            o->target_scale = scale;
}

// Wrapped into 0 .. bead count - 1 whatever n is (the plain remainder left large negative shifts
// out of range).
void shift_bead_scenery(int n) {
    const int count = knot.bead_count;
    if (count <= 0) return;
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->flags & SCEN_BEAD) {
            // With 10 beads, index 2 shifted by -5 gives -3, then 7. The fraction is kept.
            long k = (long(o->attachment_index) + n) % count;
            if (k < 0) k += count;
            o->attachment_index = int(k);
        }
}

// Changes just the first bead-attached object in list order, which a sort may have altered. The
// index is stored unwrapped and the fraction is kept.
void set_bead_scenery_index(int index) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->flags & SCEN_BEAD) {
            o->attachment_index = index;
            redisplay_view_window();
            return;
        }
}

int rasterise_scenery_object(uint32_t id, int value, unsigned char* sites, int n, const IVec3& offset) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next) {
        if (o->id != id) continue;
        if (o->kind != SCENERY_EOBJ || !o->eobj) {
            report_format("!scenery object #%u is not of the right kind", id);
            return 0;
        }
        rasterise_eobj(o->eobj, value, sites, n, offset);
        return 1;
    }
    report_format("!no scenery with ID number %u", id);
    return 0;
}

int point_inside_scenery(const Vec3& p) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && point_inside_eobj_box(o->eobj, p)) return 1;
    return 0;
}

// The drift follows the knot's electric field (scaled by par0) and rises along the view's vertical
// axis (par1).
void move_dynamic_scenery() {
    // The axes are read once, as they are the same for all objects in this step.
    Vec3 ax, ay, az;
    get_rotation_axes(&ax, &ay, &az);
    for (SceneryObject* o = scenery_list.head; o; o = o->next) {
        if (!(o->flags & SCEN_DYNAMIC)) continue;
        Vec3 e;
        electric_field_at_point(e, o->position);
        // The velocity is recomputed from the field at each call, so no momentum builds up, and
        // the vertical rise isn't included in it. The step is per call and not scaled by elapsed
        // time.
        o->velocity = Vec3{e.x * params.par0, e.y * params.par0, e.z * params.par0};
        o->position = Vec3{o->position.x + o->velocity.x + ay.x * params.par1,
                           o->position.y + o->velocity.y + ay.y * params.par1,
                           o->position.z + o->velocity.z + ay.z * params.par1};
    }
}

void shift_attached_scenery(const Vec3& offset) {
    for (SceneryObject* o = scenery_list.head; o; o = o->next)
        if (o->flags & SCEN_FOLLOWS)
            o->position = Vec3{o->position.x - offset.x, o->position.y - offset.y, o->position.z - offset.z};
}

void reset_scenery() {
    release_resident_eobj();
    acn_sphere_reset();
    eobj_fancy_normal_order = 0;
    // Assigned in place, so the reference aliases to its fields stay valid.
    scenery_settings = ScenerySettings();
    eobj_material = 3;
    reset_snapshot_settings();
    scenery_id_counter = 0;
    reset_entity_flags();
    eobj_vertex_scale = 1.0;
    delete_all_scenery();
    scenery_shown = 0;
    scenery_obstacles_present = 0;
}

uint64_t reset_scenery(uint64_t value) {
    reset_scenery();
    return value;
}
