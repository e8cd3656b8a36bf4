// Smooth-tube meshes kept for the screen. A mesh is recorded only when a component's key repeats
// on two consecutive frames, so a knot that changes every frame (relaxation) is drawn directly
// and pays only for its key; a still knot seen from a turning view is drawn from GL buffers of
// indexed triangles whose ring vertices are shared between neighbouring faces.
#include "render/tubes/tube_cache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/runtime.h"
#include "render/scene/draw_hooks.h"

int tube_cache_enabled = 1;
uint64_t tube_geometry_generation = 0;

uint64_t key_mix(uint64_t key, const void* data, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; i++) {
        key ^= p[i];
        key *= 1099511628211ull;
    }
    return key;
}

namespace {

struct Entry {
    uint64_t seen_key = 0;
    bool seen = false;
    uint64_t mesh_key = 0;
    bool stored = false;
    GLuint vertex_buffer = 0, index_buffer = 0;
    GLsizei index_count = 0;
    int faces = 0;
    double best = 0, test = 0;
};
std::vector<Entry> entries;

struct VertexKey {
    float v[6];
    bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct VertexHash {
    std::size_t operator()(const VertexKey& k) const { return key_mix(kKeySeed, k.v, sizeof k.v); }
};

// The recording in progress.
struct Recorder {
    Entry* entry = nullptr;
    uint64_t key = 0;
    float normal[3] = {0, 0, 1};
    std::vector<GLuint> corners;
    std::vector<float> positions, normals;
    std::vector<GLuint> indices;
    std::unordered_map<VertexKey, GLuint, VertexHash> index_of;
} rec;

GLuint add_vertex(const double p[3], const float n[3]) {
    VertexKey k = {{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), n[0], n[1], n[2]}};
    auto it = rec.index_of.find(k);
    if (it != rec.index_of.end()) return it->second;
    GLuint id = static_cast<GLuint>(rec.positions.size() / 3);
    rec.positions.insert(rec.positions.end(), k.v, k.v + 3);
    rec.normals.insert(rec.normals.end(), k.v + 3, k.v + 6);
    rec.index_of.emplace(k, id);
    return id;
}

// A convex polygon as a fan of triangles about its first corner, as GL fills it.
void add_fan(const std::vector<GLuint>& c) {
    for (std::size_t i = 1; i + 1 < c.size(); i++) {
        rec.indices.push_back(c[0]);
        rec.indices.push_back(c[i]);
        rec.indices.push_back(c[i + 1]);
    }
}

void record_normal(const double n[3]) {
    rec.normal[0] = static_cast<float>(n[0]);
    rec.normal[1] = static_cast<float>(n[1]);
    rec.normal[2] = static_cast<float>(n[2]);
}

void record_vertex(const double p[3]) { rec.corners.push_back(add_vertex(p, rec.normal)); }

void record_begin() { rec.corners.clear(); }

void record_end() {
    // A quad (a, b, c, d) is filled as the triangles (a, b, c) and (a, c, d).
    add_fan(rec.corners);
    rec.corners.clear();
}

// What the screen functions feed while a recording runs.
const ScreenRecorder kRecorder = {record_normal, record_vertex, record_begin, record_end};

void reset_recorder() {
    rec.entry = nullptr;
    screen_recorder = nullptr;
    rec.corners.clear();
    rec.positions.clear();
    rec.normals.clear();
    rec.indices.clear();
    rec.index_of.clear();
}

// The mesh lives in GL buffers: positions then normals, and the triangle indices.
void draw_mesh(const Entry& e) {
    if (e.index_count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, e.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.index_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool screen_functions_installed() {
    return draw_hooks.normal == OpenGL_normal && draw_hooks.vertex == OpenGL_vertex &&
           draw_hooks.begin_quads == OpenGL_begin_quad && draw_hooks.end_quads == OpenGL_end;
}

}  // namespace

bool tube_cache_usable() {
    if (!graphics_enabled || !tube_cache_enabled || !screen_functions_installed()) return false;
    // Inside a caller's display list the mesh would be compiled into the wrong list.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    return compiling == 0;
}

bool tube_cache_replay(int component, uint64_t key, int* faces, double* best, double* test) {
    if (component < 0) return false;
    if (static_cast<std::size_t>(component) >= entries.size()) entries.resize(static_cast<std::size_t>(component) + 1);
    Entry& e = entries[static_cast<std::size_t>(component)];
    if (e.stored && e.mesh_key == key) {
        draw_mesh(e);
        *faces = e.faces;
        *best = e.best;
        *test = e.test;
        return true;
    }
    if (e.seen && e.seen_key == key) {
        reset_recorder();
        rec.entry = &e;
        rec.key = key;
        screen_recorder = &kRecorder;
    }
    e.seen = true;
    e.seen_key = key;
    return false;
}

void tube_cache_finish(int faces, double best, double test) {
    if (!rec.entry) return;
    Entry& e = *rec.entry;
    if (!e.vertex_buffer) glGenBuffers(1, &e.vertex_buffer);
    if (!e.index_buffer) glGenBuffers(1, &e.index_buffer);
    std::vector<float> interleaved(rec.positions.size() * 2);
    for (std::size_t v = 0; v < rec.positions.size() / 3; v++)
        for (int k = 0; k < 3; k++) {
            interleaved[6 * v + k] = rec.positions[3 * v + k];
            interleaved[6 * v + 3 + k] = rec.normals[3 * v + k];
        }
    glBindBuffer(GL_ARRAY_BUFFER, e.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(rec.indices.size() * sizeof(GLuint)),
                 rec.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    e.index_count = static_cast<GLsizei>(rec.indices.size());
    e.stored = true;
    e.mesh_key = rec.key;
    e.faces = faces;
    e.best = best;
    e.test = test;
    reset_recorder();
    draw_mesh(e);
}

bool tube_cache_recording() { return rec.entry != nullptr; }

void tube_cache_record_polygon(const double normal[3], const double* points, int count, bool reverse) {
    float n[3] = {static_cast<float>(normal[0]), static_cast<float>(normal[1]), static_cast<float>(normal[2])};
    std::vector<GLuint> c;
    for (int k = 0; k < count; k++) c.push_back(add_vertex(points + 3 * (reverse ? count - 1 - k : k), n));
    add_fan(c);
}

void tube_cache_clear() {
    reset_recorder();
    for (Entry& e : entries)
        if (graphics_enabled) {
            if (e.vertex_buffer) glDeleteBuffers(1, &e.vertex_buffer);
            if (e.index_buffer) glDeleteBuffers(1, &e.index_buffer);
        }
    entries.clear();
}
