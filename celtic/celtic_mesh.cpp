// Owns the quad-mesh generator (the surface of a box in 2 x 2 cells), the Mesh chunk and its
// in-memory stream, and the mesh cell reader shared with the knot file's Celtic section.
#include "celtic/celtic_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "celtic/celtic_bytes.h"
#include "io/byte_order.h"

using namespace celtic_bytes;

namespace {

std::vector<MeshCell> mesh_cells;
std::vector<unsigned char> mesh_stream;
bool cell_diagnostics = false;

bool same_point(const Vec3& p, const Vec3& q) {
    return std::fabs(p.x - q.x) <= 0.01 && std::fabs(p.y - q.y) <= 0.01 && std::fabs(p.z - q.z) <= 0.01;
}

// A corner rounded to the matching tolerance; a directed edge is the pair of its rounded ends.
struct EdgeKey {
    long long a[3], b[3];
    bool operator==(const EdgeKey& o) const {
        return std::equal(a, a + 3, o.a) && std::equal(b, b + 3, o.b);
    }
};
struct EdgeKeyHash {
    // splitmix64's finaliser after each coordinate, so that nearby corners spread over the buckets.
    static uint64_t mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    size_t operator()(const EdgeKey& k) const {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (long long v : k.a) h = mix(h ^ static_cast<uint64_t>(v));
        for (long long v : k.b) h = mix(h ^ static_cast<uint64_t>(v));
        return static_cast<size_t>(h);
    }
};
EdgeKey edge_key(const Vec3& from, const Vec3& to) {
    EdgeKey k;
    for (int i = 0; i < 3; i++) {
        k.a[i] = std::llround(from[i] * 100.0);
        k.b[i] = std::llround(to[i] * 100.0);
    }
    return k;
}

}  // namespace

const std::vector<MeshCell>& generated_mesh_cells() { return mesh_cells; }

// P(t, s) = (1 - s)[(1 - t) D + t A] + s[(1 - t) C + t B]; t runs from D towards A in n steps and
// s from D towards C in m, with the fractions summed in single precision.
static void subdivide_quad(const Vec3& A, const Vec3& B, const Vec3& C, const Vec3& D, int n, int m, MeshCell* first) {
    if (n < 1 || m < 1) return;
    auto P = [&](double t, double s) {
        Vec3 r;
        for (int i = 0; i < 3; i++) r[i] = (1 - s) * ((1 - t) * D[i] + t * A[i]) + s * ((1 - t) * C[i] + t * B[i]);
        return r;
    };
    const float dt = 1.0f / static_cast<float>(n), ds = 1.0f / static_cast<float>(m);
    float t0 = 0.0f;
    for (int i = 0; i < n; i++) {
        float t1 = t0 + dt, s0 = 0.0f;
        for (int j = 0; j < m; j++) {
            float s1 = s0 + ds;
            MeshCell* cell = first + static_cast<long long>(i) * m + j;
            cell->corner[0] = P(t1, s0);
            cell->corner[1] = P(t1, s1);
            cell->corner[2] = P(t0, s1);
            cell->corner[3] = P(t0, s0);
            s0 = s1;
        }
        t0 = t1;
    }
}

void link_matching_edges(MeshCell* a, MeshCell* b) {
    for (int k = 0; k < 4; k++) {
        for (int e = 0; e < 4; e++) {
            if (same_point(a->corner[k], b->corner[(e + 1) % 4]) && same_point(a->corner[(k + 1) % 4], b->corner[e])) {
                a->neighbour[k] = b;
                a->iden[k] = static_cast<int8_t>(e);
                b->neighbour[e] = a;
                b->iden[e] = static_cast<int8_t>(k);
            }
        }
    }
}

// Every match of the pairwise test is found by looking up the reverse of each directed edge;
// applying the matches of cell i sorted by (j, k, e) repeats the pairwise order exactly, so a later
// match still replaces an earlier one. Linear in the number of cells.
static void link_all_matching_edges(std::vector<MeshCell>& cells) {
    // Open addressing over the 4N directed edges: a power-of-two table at most a quarter full,
    // probed linearly; equal keys (the same edge twice) simply occupy further slots.
    const int n = static_cast<int>(cells.size());
    const size_t entries = static_cast<size_t>(n) * 4;
    std::vector<EdgeKey> keys(entries);
    size_t size = 16;
    while (size < entries * 4) size <<= 1;
    std::vector<int> table(size, -1);
    EdgeKeyHash hash;
    for (int i = 0; i < n; i++) {
        for (int e = 0; e < 4; e++) {
            const int entry = 4 * i + e;
            keys[entry] = edge_key(cells[i].corner[e], cells[i].corner[(e + 1) % 4]);
            size_t slot = hash(keys[entry]) & (size - 1);
            while (table[slot] >= 0) slot = (slot + 1) & (size - 1);
            table[slot] = entry;
        }
    }
    std::vector<std::tuple<int, int, int>> matches;
    for (int i = 0; i < n; i++) {
        matches.clear();
        MeshCell& a = cells[i];
        for (int k = 0; k < 4; k++) {
            const EdgeKey reverse = edge_key(a.corner[(k + 1) % 4], a.corner[k]);
            for (size_t slot = hash(reverse) & (size - 1); table[slot] >= 0; slot = (slot + 1) & (size - 1)) {
                const int entry = table[slot];
                if (entry / 4 > i && keys[entry] == reverse) matches.emplace_back(entry / 4, k, entry % 4);
            }
        }
        std::sort(matches.begin(), matches.end());
        for (const auto& m : matches) {
            int j, k, e;
            std::tie(j, k, e) = m;
            MeshCell& b = cells[j];
            if (!same_point(a.corner[k], b.corner[(e + 1) % 4]) || !same_point(a.corner[(k + 1) % 4], b.corner[e])) continue;
            a.neighbour[k] = &b;
            a.iden[k] = static_cast<int8_t>(e);
            b.neighbour[e] = &a;
            b.iden[e] = static_cast<int8_t>(k);
        }
    }
}

// Faces by bit: 1 +x, 2 -x, 4 +y, 8 -y, 16 +z, 32 -z; filled in the order +z, -z, +x, -x, +y, -y,
// each with corners ordered so that the cells' normals point out of the box.
bool generate_box_mesh(int nx, int ny, int nz, int faces) {
    if (nx < 1 || ny < 1 || nz < 1) {
        report_message("!Hideous values for parameters.");
        return false;
    }
    const double hx = nx, hy = ny, hz = nz;
    struct Face {
        int bit;
        Vec3 A, B, C, D;
        long long n, m;
    };
    const Face table[6] = {
        {16, {-hx, -hy, hz}, {hx, -hy, hz}, {hx, hy, hz}, {-hx, hy, hz}, ny, nx},
        {32, {-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, -hy, -hz}, nx, ny},
        {1, {hx, -hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {hx, -hy, hz}, nz, ny},
        {2, {-hx, -hy, -hz}, {-hx, -hy, hz}, {-hx, hy, hz}, {-hx, hy, -hz}, ny, nz},
        {4, {-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, hz}, {hx, hy, -hz}, nx, nz},
        {8, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}, {-hx, -hy, hz}, nz, nx}};
    long long total = 0;
    for (const Face& f : table)
        if (faces & f.bit) total += f.n * f.m;
    if (total > kMaxCelticCells) {
        report_message("!Can't get memory!");
        return false;
    }
    mesh_cells.assign(static_cast<size_t>(total), MeshCell{});
    for (long long i = 0; i < total; i++) mesh_cells[i].index = static_cast<int32_t>(i);
    long long next = 0;
    for (const Face& f : table) {
        if (!(faces & f.bit)) continue;
        subdivide_quad(f.A, f.B, f.C, f.D, static_cast<int>(f.n), static_cast<int>(f.m), mesh_cells.data() + next);
        next += f.n * f.m;
    }
    link_all_matching_edges(mesh_cells);
    return true;
}

void write_mesh_chunk(FILE* f) {
    const int n = static_cast<int>(mesh_cells.size());
    put_u32(f, 8u + 69u * static_cast<uint32_t>(n));
    put_u32(f, kTagMesh);
    put_i32(f, n);
    for (const MeshCell& c : mesh_cells) {
        for (int k = 0; k < 4; k++) {
            for (int i = 0; i < 3; i++) put_f32(f, c.corner[k][i]);
            put_i32(f, c.neighbour[k] ? c.neighbour[k]->index : -1);
        }
        for (int k = 0; k < 4; k++) std::fputc(static_cast<unsigned char>(c.iden[k]), f);
        std::fputc(0, f);
    }
    print_format("number of cells is %d\n", n);
}

uint8_t breakline_code(const CelticCell* c) {
    if (!c->active) return 255;
    uint8_t code = 0;
    for (int k = 0; k < 4; k++) {
        if (c->mark[k]) code |= static_cast<uint8_t>(1 << k);
        if (c->pbreak[k]) code |= static_cast<uint8_t>(16 << k);
    }
    return code;
}

void read_breakline_code(CelticCell* c, FILE* f) {
    int code = get_byte(f);
    if (cell_diagnostics) print_format("breaklines %d\n", code);
    if (code == 255) {
        c->active = 0;
        return;
    }
    for (int k = 0; k < 4; k++)
        if (code & (1 << k)) c->mark[k] = 1;
    for (int k = 0; k < 4; k++) {
        if (!(code & (16 << k))) continue;
        if (c->iden[k] < 0 || c->iden[k] > 3) {
            report_format("!bad value p->iden [%d] = %d", k, c->iden[k]);
            return;
        }
        c->pbreak[k] = 1;
        if (c->neighbour[k]) c->neighbour[k]->pbreak[c->iden[k]] = 1;
    }
}

int read_mesh_cells(FILE* f, int n) {
    cell_diagnostics = params.verbose >= 7;
    const bool corners_too = params.verbose >= 10;
    CelticCell* cells = allocate_celtic_cells(n);
    if (!cells) return 0;
    if (cell_diagnostics) print_format("Ncells = %d\n", n);
    link_cell_list(cells, n);
    for (int i = 0; i < n; i++) {
        CelticCell* c = &cells[i];
        if (cell_diagnostics) print_format("cell %d: \n", i);
        std::string line;
        for (int k = 0; k < 4; k++) {
            for (int d = 0; d < 3; d++) c->corner[k][d] = get_f32(f);
            int32_t nb = static_cast<int32_t>(get_u32(f));
            c->neighbour[k] = nb >= 0 && nb < n ? &cells[nb] : nullptr;
            if (corners_too) line += format_to_string("  %.2f,%.2f,%.2f ", c->corner[k].x, c->corner[k].y, c->corner[k].z);
            line += format_to_string("%d ", nb);
        }
        for (int k = 0; k < 4; k++) c->iden[k] = static_cast<int8_t>(get_byte(f));
        if (cell_diagnostics) {
            line += "\n";
            for (int k = 0; k < 4; k++) line += format_to_string("%d ", c->iden[k]);
            print_std_string(line);
        }
        // A neighbour whose number for the shared edge is not an edge would send the tracer and
        // the drawing outside the cell's arrays: such a mesh is refused whole and the grid kept.
        // A corner that is not a finite number would reach the traced beads (and `celtic copy').
        for (int k = 0; k < 4; k++) {
            if (!std::isfinite(c->corner[k].x) || !std::isfinite(c->corner[k].y) || !std::isfinite(c->corner[k].z)) {
                report_format("!bad CELT section: corner %d of cell %d is not a finite number", k, i);
                cell_diagnostics = false;
                std::free(cells);
                return 0;
            }
        }
        for (int k = 0; k < 4; k++) {
            if (c->neighbour[k] && (c->iden[k] < 0 || c->iden[k] > 3)) {
                report_format("!bad value p->iden [%d] = %d in cell %d", k, c->iden[k], i);
                cell_diagnostics = false;
                std::free(cells);
                return 0;
            }
        }
        update_cell_geometry(c);
        c->active = 1;
        read_breakline_code(c, f);
    }
    cell_diagnostics = false;
    install_celtic_cells(cells, n);
    celtic_grid.grid_type = kTagMesh;
    celtic_settings.grid_in_use = 1;
    return 1;
}

int celtic_load_mesh(FILE* f) {
    discard_paths();
    get_u32(f);  // the length: the cells are read by count
    uint32_t tag = get_u32(f);
    if (tag != kTagMesh) {
        report_message("!unknown mesh type");
        return 0;
    }
    int32_t n = static_cast<int32_t>(get_u32(f));
    if (n < 1) {
        report_format("!bad value of %d for number of cells\n", n);
        return 0;
    }
    print_text("using new method\n");
    if (!read_mesh_cells(f, n)) return 0;
    celtic_grid.grid_type = kTagMesh;
    if (graphics_enabled) request_window_redisplay(0);
    return 1;
}

static void append_to_mesh_stream(const std::vector<unsigned char>& bytes) {
    mesh_stream.insert(mesh_stream.end(), bytes.begin(), bytes.end());
}
size_t mesh_stream_size() { return mesh_stream.size(); }

// Loads the chunk at the front of the stream and drops the bytes it read.
static int load_mesh_from_stream() {
    if (mesh_stream.empty()) {
        report_message("!unknown mesh type");
        return 0;
    }
    FILE* f = fmemopen(mesh_stream.data(), mesh_stream.size(), "rb");
    if (!f) {
        report_message("!Can't get memory!");
        return 0;
    }
    int ok = celtic_load_mesh(f);
    std::fclose(f);
    // A refused chunk is dropped whole as well: the next chunk must start at the front.
    mesh_stream.clear();
    return ok;
}

int generate_mesh(const std::vector<int>& v) {
    if (v.size() != 4) {
        report_message("!expecting 4 arguments");
        return 0;
    }
    int faces = v[3] < 1 ? 63 : v[3];
    if (!generate_box_mesh(v[0], v[1], v[2], faces)) return 0;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* w = open_memstream(&buffer, &size);
    if (!w) {
        report_message("!Can't get memory!");
        return 0;
    }
    write_mesh_chunk(w);
    std::fclose(w);
    append_to_mesh_stream(std::vector<unsigned char>(buffer, buffer + size));
    std::free(buffer);
    load_mesh_from_stream();
    return 0;
}
