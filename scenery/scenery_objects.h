// The scenery list: objects placed beside the knot (entity objects, textured snapshots, component
// groups), their settings, attachment to the knot, the depth sort and the removal operations.
#pragma once
#include <cstdint>
#include <vector>

#include "core/vec.h"

struct eOBJ;

struct TexturedQuad {
    Vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Vec3 tex_coords[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vec3 normal = {0, 0, 1};
    unsigned texture = 0;
};

enum : uint32_t {
    SCEN_BILLBOARD = 0x1,
    SCEN_BCOMP = 0x2,
    SCEN_ECOMP = 0x4,
    SCEN_BEAD = 0x8,
    SCEN_TXT = 0x10,
    SCEN_FIXED_SIZE = 0x20,
    SCEN_ORIENTATION = 0x40,
    SCEN_YORIENTATION = 0x80,
    SCEN_WALK = 0x100,
    SCEN_TESTING = 0x200,
    SCEN_FOUR_D = 0x400,
    SCEN_ARCLENGTH = 0x800,
    SCEN_CMCOMP = 0x1000,
    SCEN_FOLLOWS = 0x2000,
    SCEN_DYNAMIC = 0x8000,
    SCEN_VIEWPORT = 0x10000,
    SCEN_ATTACH_MASK = 0x181e,
    SCEN_ORIENT_MASK = 0x3c1,
};

enum SceneryKind { SCENERY_QUAD = 1, SCENERY_EOBJ = 2, SCENERY_GROUP = 3 };

struct SceneryObject {
    SceneryObject* next = nullptr;
    SceneryObject* previous = nullptr;
    TexturedQuad* quad = nullptr;  // kind 1, owned
    eOBJ* eobj = nullptr;          // kind 2, one reference held
    int group_index = 0;           // kind 3: the component group drawn
    uint32_t flags = 0;
    int kind = 0;
    int attachment_index = 0;
    double fraction = 0;
    uint32_t id = 0;
    int group = 0;
    int priority = 0;
    unsigned char rolling = 0;
    double scale = 1, target_scale = 1, grow_rate = 1, shrink_rate = 1;
    double rotation_rate = 0, rotation_phase = 0;  // degrees per second, degrees
    double creation_time = 0, last_rolling_update = 0;
    Vec3 start_position = {0, 0, 0};
    Vec3 position = {0, 0, 0};
    Vec3 velocity = {0, 0, 0};
    Vec3 rotation_axis = {0, 0, 1};
    double x4 = 0, y4 = 0, z4 = 0, w4 = 0;
    double screen_x = 0, screen_y = 0, screen_depth = 0;
    Vec3 offset = {0, 0, 0};
};

struct SceneryList {
    SceneryObject* head = nullptr;
    SceneryObject* tail = nullptr;
};
extern SceneryList scenery_list;

// Settings that objects created afterwards take.
struct ScenerySettings {
    int group = 0;
    int priority = 0;
    double scale = 1.0, grow_rate = 1.0, shrink_rate = 1.0;
    Vec3 offset = {0, 0, 0};
    uint32_t orientation_mode = 0;
    int dynamic = 0, rolling = 0, movable = 0, avoidance = 0;
    int sort = 1;
    double display_scale = 1.0;
    double alpha_factor = 1.0;
};
extern ScenerySettings scenery_settings;
extern int scenery_shown;
extern int& scenery_dynamic;   // the dynamic setting
extern int& scenery_movable;   // the movable setting
extern int& scenery_group;     // the group setting
extern int scenery_obstacles_present;

// The clock and the projection the scenery reads, through a table so a test can fix them
// (elapsed_seconds and world_to_screen by default).
struct SceneryServices {
    double (*now)();
    void (*to_screen)(Vec3* window, const Vec3* world);
};
extern SceneryServices scenery_services;

SceneryObject* create_scenery_object(int kind, uint32_t flags);
// The attachment flag of an abbreviation, or 0 after the message.
uint32_t parse_attach_keyword(const char* word);
// Index and fraction of an attachment value; arclength becomes bead (flags updated).
void set_scenery_attachment(SceneryObject* object, uint32_t attach, double value);
// Recomputes an attached object's position; false while the attachment is out of range.
bool update_scenery_position(SceneryObject* object);
// The bead an orientation along the knot uses.
int scenery_object_bead(const SceneryObject* object);
int scenery_object_count();

void scenery_sort();
// The sort's pointer array, kept between frames (its storage is reused while the list fits).
const void* scenery_sort_array_data();
void free_scenery_object(SceneryObject* object);
void delete_all_scenery();
void delete_scenery_by_name(const char* name);
void delete_scenery_object(int group);
void cull_group_scenery(double limit);
void detach_scenery(const char* name);
void set_scenery_target_scale(const char* name, double scale);
void shift_bead_scenery(int n);
void set_bead_scenery_index(int index);
// The entity of object id written into the n-cube of sites with value; 0 after the message when
// there is no such object or it is not an entity.
int rasterise_scenery_object(uint32_t id, int value, unsigned char* sites, int n, const IVec3& offset);
int point_inside_scenery(const Vec3& point);
void move_dynamic_scenery();
void shift_attached_scenery(const Vec3& offset);
uint64_t reset_scenery(uint64_t value);
void reset_scenery();
