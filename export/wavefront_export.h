// The older surface writers driven through drawing methods: Wavefront OBJ vertex and face lines
// (also the JVX point and face lines), vertex samples, SDL faces, raw and optik polygons, the line
// OBJ of the bead chain, and the commands objout, vertex, psdl, lobjout and cmask.
#pragma once
#include <cstdio>
#include <string>

// The line framing of the wavefront hooks: "v "/"f " for OBJ, XML tags for JVX.
struct WavefrontLines {
    std::string point_prefix = "v ", point_suffix;
    std::string face_prefix = "f ", face_suffix;
    int normals = 0;
    // Polygons of the component being written and whether it is open: an open tube's last ring
    // belongs to no polygon's first corner, so its points are written after the last polygon's.
    int polygons = 0;
    int nseg = 12;
    bool open = false;
};
extern WavefrontLines wavefront_lines;

// Sets polygons, nseg and open for the component before its point and face passes.
void prepare_wavefront_component(int component);

// While one lives, the wavefront point and face hooks write their lines into the mesh files'
// buffer on f (the same bytes, without a printf per line); it is flushed when it ends, so what the
// caller writes to f afterwards follows in order.
class WavefrontBuffer {
public:
    explicit WavefrontBuffer(FILE* f);
    ~WavefrontBuffer();
    WavefrontBuffer(const WavefrontBuffer&) = delete;
    WavefrontBuffer& operator=(const WavefrontBuffer&) = delete;
};

// 1 (the default): the point pass below keeps whole bands and the face lines are counted up in text;
// 0: every line goes through the hooks one by one (the tests compare the two).
extern int wavefront_whole_passes;

// The point pass of a writer without normals, inside a WavefrontBuffer: while one lives, the smooth
// tube's bands reach the point hook without a hook call per face and the points are kept; when it
// ends their lines are made on the worker threads and written in order (the same bytes as line by
// line).
class WavefrontPointPass {
public:
    WavefrontPointPass();
    ~WavefrontPointPass();
    // When the pass kept its points and met exactly the prepared polygons: writes the point lines,
    // then between, then the face lines of those polygons (what write_wavefront_faces writes), all
    // in one run of pieces, and returns true. Otherwise nothing is written yet.
    bool write_with_faces(const std::string& between);
    WavefrontPointPass(const WavefrontPointPass&) = delete;
    WavefrontPointPass& operator=(const WavefrontPointPass&) = delete;
};

// End-of-polygon hooks.
void wavefront_point_hook();
void wavefront_face_hook();
// The face lines of a face pass that meets `polygons` polygons, without drawing: what the pass's
// face hook calls write.
void write_wavefront_faces(int polygons);
void broken_point_hook();
void broken_face_hook();
void sdl_face_hook();
void raw_polygon_hook();
void optik_patch_hook();


void register_wavefront_commands();
