// Making scenery objects: entity files with a one-entry cache and a resident object, entity text,
// the knot itself, component groups and rendered snapshots; and `scenery save`.
#pragma once
#include <cstdint>
#include <ostream>

#include "core/vec.h"

struct eOBJ;
struct SceneryObject;

// What scenery needs of the layers above it, filled in at start-up: the tube mesh written as
// entity text, and the frame buffer read back as RGBA (caller frees). Empty entries make
// the tube source and snapshots report that they are unavailable.
struct SceneryHooks {
    void (*write_tube_mesh)(std::ostream& out);
    unsigned char* (*read_frame_buffer)(int* width, int* height);
};
extern SceneryHooks scenery_hooks;

extern int snapshot_size, snapshot_reset_size;
extern double snapshot_cyl_rad;
extern int snapshot_luxo;

// words: the scenery command's words after the command word, words[0] the keyword ("object" or
// "viewport"); count is how many there are.
int add_scenery_file(const char* keyword, const char* file, const char* word, int integer, int count, double x,
                     double y, double z, double w, double value, double value2);
SceneryObject* add_scenery_file_at(const char* file, const Vec3& position);
SceneryObject* add_scenery_from_string(const char* text, int flags);
int load_scenery_text_file(const char* path);
int add_group_scenery(const char* group_word, int group_number, const char* word, int count, double x, double y,
                      double z, double w, double value, double value2, int relative);
int make_scenery_snapshot(const char* word, int first, int second, int count);
int save_scenery(const char* file, const char* title, int count);
// The save's text (header, vertices, faces with offsets) onto a stream; the total vertex count.
int write_scenery_entities(std::ostream& out, const char* title);

void forget_scenery_cache();
void release_resident_eobj();
eOBJ* cached_scenery_eobj();
void reset_snapshot_settings();
void reset_entity_flags();
// The current window's width and height in pixels.
void scenery_window_size(int* width, int* height);
