// Owns the loaded 4-polytope (read from "%dcell.ascii" once per change of index) and its drawing as
// cylinders between the 3-D images of its vertices. The counts a file declares are checked against
// the lines it holds and capped, so a short or lying file cannot make the reader run off its arrays.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "fourd/scene_4d.h"
#include "fourd/scene_hooks.h"
#include "fourd/view_4d.h"

namespace {

constexpr int kPolytopeFiles[8] = {5, 8, 16, 24, 120, 600, 108, 109};
// The largest regular polytope (the 600-cell) has 120 vertices and 720 edges; the cap leaves room.
constexpr int kMaxVertices = 100000, kMaxEdges = 400000;
constexpr int kLineSize = 102;

struct Vertex4 {
    double x, y, z, w;
};
struct Polytope {
    std::vector<Vertex4> vertices;  // V + 2, zero-filled
    std::vector<int> edges;         // 2 (E + 2), zero-filled
    int V = 0, E = 0;
    bool loaded = false;
    int last_request = -1;
} polytope;

bool read_line(FILE* f, char* line) { return std::fgets(line, kLineSize, f) != nullptr; }

// A count line: a whole number from 0 to the cap; -1 when the line is missing or not such a number.
int read_count(FILE* f, int cap, const char* what) {
    char line[kLineSize];
    if (!read_line(f, line)) return -1;
    char* end = nullptr;
    long n = std::strtol(line, &end, 10);
    if (end == line || n < 0) return -1;
    if (n > cap) {
        report_format("!%s count %ld too large, using %d.", what, n, cap);
        n = cap;
    }
    return static_cast<int>(n);
}

void check_index(int* v, int V, char name) {
    if (*v >= 0 && *v < V) return;
    report_format("!bad value of %d found for %c!", *v, name);
    *v = 0;
}

void load_polytope(FILE* f, int file_number) {
    Polytope& p = polytope;
    p.loaded = false;
    p.V = p.E = 0;
    int V = read_count(f, kMaxVertices, "vertex");
    if (V < 0) {
        report_format("!%dcell.ascii: no vertex count.", file_number);
        return;
    }
    p.vertices.assign(V + 2, Vertex4{0, 0, 0, 0});
    double sum[4] = {0, 0, 0, 0};
    char line[kLineSize];
    int read = 0;
    for (; read < V; read++) {
        double w, x, y, z;
        if (!read_line(f, line) || std::sscanf(line, "%lf %lf %lf %lf", &w, &x, &y, &z) != 4) break;
        p.vertices[read] = Vertex4{x, y, z, w};
        sum[0] += x, sum[1] += y, sum[2] += z, sum[3] += w;
    }
    if (read < V) {
        report_format("!%dcell.ascii: %d vertices declared, %d read.", file_number, V, read);
        return;
    }
    int E = read_count(f, kMaxEdges, "edge");
    if (E < 0) {
        report_format("!%dcell.ascii: no edge count.", file_number);
        return;
    }
    p.edges.assign(2 * (E + 2), 0);
    int e = 0;
    for (; e < E; e++) {
        int a, b;
        if (!read_line(f, line) || std::sscanf(line, "%d %d", &a, &b) != 2) break;
        check_index(&a, V, 'a');
        check_index(&b, V, 'b');
        p.edges[2 * e] = a;
        p.edges[2 * e + 1] = b;
    }
    if (e < E) report_format("!%dcell.ascii: %d edges declared, %d read.", file_number, E, e);
    p.V = V;
    p.E = e;
    if (params.Debug && V > 0)
        std::printf("loaded %d-cell, centre of mass is (%f, %f, %f, %f)\n", file_number, sum[0] / V, sum[1] / V,
                    sum[2] / V, sum[3] / V);
    p.loaded = true;
}

// The files come with the program in the resource folder; one on the read path is taken first.
FILE* open_polytope_file(const char* name) {
    FILE* f = nullptr;
    if (open_file_on_search_path_quietly(name, "r", &f) && f) return f;
    if (!resource_dir.empty()) f = std::fopen((resource_dir + "/" + name).c_str(), "r");
    if (!f) report_formatted_string("!can't open file `%s'", name);
    return f;
}

}  // namespace

int polytope_vertex_count() { return polytope.loaded ? polytope.V : 0; }
void forget_polytope_request() { polytope.last_request = -1; }

static void draw_4d_edge(double x1, double y1, double z1, double w1, double x2, double y2, double z2, double w2) {
    double a[3], b[3];
    project_4d_point(a, x1, y1, z1, w1);
    project_4d_point(b, x2, y2, z2, w2);
    Vec3 p{a[0], a[1], a[2]}, q{b[0], b[1], b[2]};
    if (fourd_scene_services.draw_cylinder_segment) fourd_scene_services.draw_cylinder_segment(params.cradius, &p, &q);
}

// The index is remembered before the file is opened, so a missing file is tried (and reported) once
// until another index is asked for; a failed read leaves nothing loaded.
void draw_polytope(int index) {
    if (index < 0 || index > 7) return;
    Polytope& p = polytope;
    if (index != p.last_request) {
        p.last_request = index;
        char name[32];
        std::snprintf(name, sizeof name, "%dcell.ascii", kPolytopeFiles[index]);
        FILE* f = open_polytope_file(name);
        if (!f) return;
        load_polytope(f, kPolytopeFiles[index]);
        std::fclose(f);
    }
    if (!p.loaded || p.E < 1) return;
    for (int e = 0; e < p.E; e++) {
        const Vertex4& a = p.vertices[p.edges[2 * e]];
        const Vertex4& b = p.vertices[p.edges[2 * e + 1]];
        draw_4d_edge(a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w);
    }
}
