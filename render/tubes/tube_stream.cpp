// Streams the rings of changed smooth tubes into GL buffer objects and draws a still tube again
// from them. Owns the per-component vertex and index buffers; it never records meshes (render/tube_cache does) and never goes through the
// draw hooks, so it is used only while the hooks hold the screen functions.
#include "render/tubes/tube_stream.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <cstddef>
#include <vector>

#include "core/runtime.h"
#include "render/scene/draw_hooks.h"
#include "render/tubes/tube_cache.h"

int tube_stream_enabled = 1;
long tube_stream_uploads = 0;

namespace {

struct StreamBuffers {
    GLuint vertices = 0, indices = 0;
    // The window whose GL context owns the buffers: another window (the panel's portal, which
    // draws the view's scene) has its own context, where these names are not these buffers.
    int window = 0;
    // The ring layout the indices were built for.
    int nseg = -1, rings = -1, closing = -1, seam = -1;
    GLsizei index_count = 0;
    // The vertex buffer holds the rings of the tube of `key` (drawn again without an upload); kept:
    // that tube was streamed whole, so it is drawn again without the emitter.
    uint64_t key = 0;
    bool holds = false, kept = false, whole = false;
    int faces = 0;
    double best = 0, test = 0;
    Vec3 last_normal{0, 0, 0};
};
std::vector<StreamBuffers> streams;
int expected_component = -1;
uint64_t expected_key = 0;

StreamBuffers& stream_of(int component) {
    if (static_cast<std::size_t>(component) >= streams.size()) streams.resize(static_cast<std::size_t>(component) + 1);
    return streams[static_cast<std::size_t>(component)];
}

void draw_buffers(const StreamBuffers& s) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, s.index_count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // The current normal the face-by-face draw leaves: the last corner's.
    glNormal3dv(&s.last_normal.x);
}
std::vector<GLuint> index_scratch;

bool screen_functions_installed() {
    return draw_hooks.normal == OpenGL_normal && draw_hooks.vertex == OpenGL_vertex &&
           draw_hooks.begin_quads == OpenGL_begin_quad && draw_hooks.end_quads == OpenGL_end;
}

// Vertex k nseg + i is point i of ring k. The face between ring k - 1 and ring k at i has the
// corners a = previous u, b = previous u + 1, c = next i + 1, d = next i (u = i + offset mod nseg,
// offset the seam for the closing band and 0 otherwise), in the order the face-by-face emitter
// sends them. A quad is drawn as the triangles (a, b, c) and (a, c, d), the fan GL fills an
// immediate quad with, so a bent quad (the seam band) has the same surface and shading.
void build_indices(const TubeRings* r) {
    int n = r->nseg, bands = r->ring_count - 1 + r->has_closing;
    index_scratch.resize(static_cast<std::size_t>(bands > 0 ? bands : 0) * static_cast<std::size_t>(n) * 6);
    GLuint* out = index_scratch.data();
    for (int k = 1; k < r->ring_count + r->has_closing; k++) {
        int offset = k == r->ring_count ? r->seam : 0;
        GLuint prev = static_cast<GLuint>((k - 1) * n), cur = static_cast<GLuint>(k * n);
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n, u = (i + offset) % n, w = (u + 1) % n;
            GLuint a = prev + static_cast<GLuint>(u), b = prev + static_cast<GLuint>(w);
            GLuint c = cur + static_cast<GLuint>(j), d = cur + static_cast<GLuint>(i);
            GLuint tri[6] = {a, b, c, a, c, d};
            for (GLuint v : tri) *out++ = v;
        }
    }
}

}  // namespace

bool tube_stream_usable() {
    if (!graphics_enabled || !tube_stream_enabled || !tube_cache_enabled || tube_cache_recording() ||
        !screen_functions_installed())
        return false;
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    return compiling == 0;
}

int tube_stream_draw(int component, const TubeRings* r) {
    int n = r->nseg, ring_total = r->ring_count + r->has_closing;
    if (component < 0 || n <= 0 || ring_total < 2) return 0;
    StreamBuffers& s = stream_of(component);
    int window = glutGetWindow();
    if (s.vertices && s.window != window) return -1;
    bool keyed = component == expected_component;
    bool same_layout = s.nseg == n && s.rings == r->ring_count && s.closing == r->has_closing && s.seam == r->seam;
    bool held = same_layout && keyed && s.holds && s.key == expected_key;
    s.kept = false;
    s.window = window;
    if (!s.vertices) glGenBuffers(1, &s.vertices);
    if (!s.indices) glGenBuffers(1, &s.indices);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    if (!same_layout) {
        build_indices(r);
        s.index_count = static_cast<GLsizei>(index_scratch.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_scratch.size() * sizeof(GLuint)),
                     index_scratch.data(), GL_STATIC_DRAW);
        s.nseg = n;
        s.rings = r->ring_count;
        s.closing = r->has_closing;
        s.seam = r->seam;
    }
    // Positions then normals, interleaved, as the float values the immediate calls would pass on;
    // a fresh store each frame so the draw never waits on the previous frame's buffer.
    std::size_t count = static_cast<std::size_t>(ring_total) * static_cast<std::size_t>(n);
    GLsizeiptr bytes = static_cast<GLsizeiptr>(count * 6 * sizeof(float));
    bool drawn = held;
    if (held) draw_buffers(s);
    float* v = nullptr;
    if (!held) {
        s.holds = false;
        tube_stream_uploads++;
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        v = static_cast<float*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }
    if (v) {
        const Vec3* p = r->points;
        const Vec3* q = r->normals;
        for (std::size_t k = 0; k < count; k++) {
            v[6 * k] = static_cast<float>(p[k].x);
            v[6 * k + 1] = static_cast<float>(p[k].y);
            v[6 * k + 2] = static_cast<float>(p[k].z);
            v[6 * k + 3] = static_cast<float>(q[k].x);
            v[6 * k + 4] = static_cast<float>(q[k].y);
            v[6 * k + 5] = static_cast<float>(q[k].z);
        }
        s.last_normal = r->normals[count - 1];
        // An unmap can fail (the store was lost); the buffer is then undefined and not drawn.
        if (glUnmapBuffer(GL_ARRAY_BUFFER)) {
            draw_buffers(s);
            drawn = true;
            s.holds = keyed;
            s.key = expected_key;
        }
    }
    s.whole = drawn && keyed && r->start_cap_ring < 0 && r->end_cap_ring < 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return drawn ? s.index_count / 6 : -1;
}

void tube_stream_expect(int component, uint64_t key) {
    expected_component = component;
    expected_key = key;
    if (component >= 0 && static_cast<std::size_t>(component) < streams.size()) {
        streams[static_cast<std::size_t>(component)].kept = false;
        streams[static_cast<std::size_t>(component)].whole = false;
    }
}

void tube_stream_keep(int component, int faces, double best, double test) {
    if (component < 0 || component != expected_component) return;
    expected_component = -1;
    if (static_cast<std::size_t>(component) >= streams.size()) return;
    StreamBuffers& s = streams[static_cast<std::size_t>(component)];
    if (!s.whole) return;
    s.whole = false;
    s.kept = true;
    s.faces = faces;
    s.best = best;
    s.test = test;
}

bool tube_stream_replay(int component, uint64_t key, int* faces, double* best, double* test) {
    if (component < 0 || static_cast<std::size_t>(component) >= streams.size() || !tube_stream_usable()) return false;
    const StreamBuffers& s = streams[static_cast<std::size_t>(component)];
    if (!s.kept || s.key != key || s.window != glutGetWindow()) return false;
    glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    draw_buffers(s);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    *faces = s.faces;
    *best = s.best;
    *test = s.test;
    return true;
}

bool tube_stream_holds(int component, uint64_t key) {
    if (component < 0 || static_cast<std::size_t>(component) >= streams.size() || !tube_stream_usable()) return false;
    const StreamBuffers& s = streams[static_cast<std::size_t>(component)];
    return s.holds && s.key == key && s.window == glutGetWindow();
}

void tube_stream_clear() {
    expected_component = -1;
    if (graphics_enabled)
        for (StreamBuffers& s : streams) {
            if (s.vertices) glDeleteBuffers(1, &s.vertices);
            if (s.indices) glDeleteBuffers(1, &s.indices);
        }
    streams.clear();
}
