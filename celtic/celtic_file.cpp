// Owns the Celtic grid's section of the native knot file; never trusts a length or a count of the
// file beyond what the section's own length allows.
#include "celtic/celtic_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "celtic/celtic_bytes.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_mesh.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "io/knot_file_hooks.h"

static int write_celt_section(FILE* stream);
static void set_paths_aside_for_the_load();

using namespace celtic_bytes;

namespace {

constexpr uint32_t kGridTypeOne = 1;  // an old writer's "grid"
constexpr int kMeshEntryBytes = 69;

// The section length after the length word for the parametric types: the type tag, rows and
// columns, the type's own values, one code per cell.
long long grid_section_length(uint32_t type, long long cells) {
    if (type == kTagCircGrid) return 20 + cells;
    if (type == kTagAffineGrid) return 44 + cells;
    return 12 + cells;
}

bool parametric(uint32_t type) {
    return type == kTagRectGrid || type == kTagCircGrid || type == kTagAffineGrid;
}

bool celt_active() { return celtic_settings.grid_in_use && celtic_cells; }

int celt_write(FILE* f) { return write_celt_section(f); }

}  // namespace

static void write_grid_cells(FILE* f, uint32_t type) {
    put_i32(f, celtic_grid.grid_rows);
    put_i32(f, celtic_grid.grid_cols);
    if (type == kTagAffineGrid)
        for (double a : celtic_grid.affine) put_f32(f, a);
    if (type != kTagRectGrid) {
        put_u32(f, celtic_grid.grid_shape);
        put_f32(f, celtic_grid.inner_radius);
    }
    for (CelticCell* c = celtic_cells; c; c = c->next) std::fputc(breakline_code(c), f);
}

// Cell entry: per corner x, y, z (singles) and the index of the neighbour across edge k (-1 none),
// then the four iden bytes and the breakline code.
static void write_mesh_cells(FILE* f) {
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            for (int d = 0; d < 3; d++) put_f32(f, c->corner[k][d]);
            put_i32(f, c->neighbour[k] ? c->neighbour[k]->index : -1);
        }
        for (int k = 0; k < 4; k++) std::fputc(static_cast<unsigned char>(c->iden[k]), f);
        std::fputc(breakline_code(c), f);
    }
}

// Writes "CELT", its length and the body when a grid with cells is in use; 1 unless the grid
// type is unknown (reported, nothing written).
static int write_celt_section(FILE* f) {
    if (!celtic_cells) return 1;
    const uint32_t type = celtic_grid.grid_type;
    if (type != kTagMesh && !parametric(type)) {
        report_message("!unknown grid type");
        return 1;
    }
    long long n = 0;
    for (CelticCell* c = celtic_cells; c; c = c->next) n++;
    // A parametric grid whose cells are not its rows x columns any more can only be kept cell by cell.
    const bool as_mesh = type == kTagMesh || n != static_cast<long long>(celtic_grid.grid_rows) * celtic_grid.grid_cols;
    put_u32(f, celtic_tag("CELT"));
    if (as_mesh) {
        int i = 0;
        for (CelticCell* c = celtic_cells; c; c = c->next) c->index = i++;
        put_u32(f, static_cast<uint32_t>(8 + kMeshEntryBytes * n));
        put_u32(f, kTagMesh);
        put_i32(f, static_cast<int32_t>(n));
        write_mesh_cells(f);
    } else {
        put_u32(f, static_cast<uint32_t>(grid_section_length(type, n)));
        put_u32(f, type);
        write_grid_cells(f, type);
    }
    return 1;
}

// Rows, columns and the type's values are checked against the section's length before anything
// changes: the cells must be 1 to kMaxCelticCells and the length exactly theirs.
static int read_grid_cells(FILE* f, uint32_t type, uint32_t length) {
    const int32_t rows = static_cast<int32_t>(get_u32(f));
    const int32_t cols = static_cast<int32_t>(get_u32(f));
    double affine[6] = {1, 0, 0, 0, 1, 0};
    uint32_t shape = kTagRect;
    double inner = 0.0;
    if (type == kTagAffineGrid)
        for (double& a : affine) a = get_f32(f);
    if (type == kTagCircGrid || type == kTagAffineGrid) {
        shape = get_u32(f);
        inner = get_f32(f);
    }
    const long long cells = static_cast<long long>(rows) * cols;
    if (rows < 1 || cols < 1 || cells > kMaxCelticCells || grid_section_length(type, cells) != length) {
        report_format("!bad CELT section: %d x %d cells in %u bytes", rows, cols, length);
        return 0;
    }
    if (shape != kTagRect && shape != kTagCirc) {
        report_message("!bad CELT section: unknown grid shape");
        return 0;
    }
    bool finite = std::isfinite(inner);
    for (double a : affine) finite = finite && std::isfinite(a);
    if (!finite) {
        report_message("!bad CELT section: its inner radius or grid map is not a finite number");
        return 0;
    }
    set_paths_aside_for_the_load();
    if (!create_grid(cols, rows, shape, 4, inner, 0.0)) return 0;
    for (int i = 0; i < 6; i++) celtic_grid.affine[i] = affine[i];
    for (CelticCell* c = celtic_cells; c; c = c->next) read_breakline_code(c, f);
    return 1;
}

// Reads the section after its tag (the stream holds the length word and the body); 1 when the file
// may go on. A malformed section is refused with a message and the grid stays.
static int read_celt_section(FILE* f) {
    const uint32_t length = get_u32(f);
    if (length < 4) {
        report_format("!bad CELT section length %u", length);
        return 0;
    }
    uint32_t type = get_u32(f);
    if (type == kGridTypeOne || parametric(type)) {
        if (type == kGridTypeOne) type = kTagRectGrid;
        if (!read_grid_cells(f, type, length)) return 0;
    } else if (type == kTagMesh) {
        const int32_t n = static_cast<int32_t>(get_u32(f));
        if (n < 1) {
            report_format("!bad value of %d for number of cells\n", n);
            return 0;
        }
        if (n > kMaxCelticCells || 8 + static_cast<long long>(kMeshEntryBytes) * n != length) {
            report_format("!bad CELT section: %d cells in %u bytes", n, length);
            return 0;
        }
        set_paths_aside_for_the_load();
        if (!read_mesh_cells(f, n)) return 0;
    } else {
        report_format("!Unknown file format in CELT section, skipping %d bytes.\n", static_cast<int>(length - 4));
        skip_bytes(f, static_cast<long>(length - 4));
        return 1;
    }
    celtic_grid.grid_type = type;
    celtic_settings.grid_in_use = 1;
    if (graphics_enabled) request_window_redisplay(0);
    return 1;
}

namespace {
// The grid as it was before a load, its cells a copy whose links point into the copy; and, once
// the read has replaced the grid, the paths traced on it with the tracer's place, so that a load
// that fails gives the design back whole. Loads nest (a command line of a file may load another):
// the innermost keeps.
struct KeptGrid : KeptSection {
    CelticCell* cells = nullptr;  // the list's cells as one array, as the grid holds them
    int count = 0;
    unsigned long installs = 0;  // unchanged: the grid's cells are the kept ones, nothing to put back
    CelticGridState grid;
    int in_use = 0;
    bool paths_kept = false;
    SetAsidePaths paths;
    CelticTraceState trace;
    long long current_cell = -1, previous_cell = -1;  // the tracer's cells, as places in the array
    KeptGrid* outer = nullptr;

    ~KeptGrid() override;
    void put_back() override {
        const bool replaced = celtic_cell_installs() != installs;
        if (replaced) {
            // Without their paths the crossing records would name points that are gone.
            if (!paths_kept)
                for (int i = 0; i < count; i++)
                    for (PathPoint*& x : cells[i].xing) x = nullptr;
            install_celtic_cells(cells, count);
            cells = nullptr;
        }
        celtic_grid = grid;
        celtic_settings.grid_in_use = in_use;
        if (paths_kept) {
            put_paths_back(std::move(paths));
            const int point_serial = celtic_trace.point_serial;
            celtic_trace = trace;
            celtic_trace.point_serial = point_serial;
            auto at = [](long long i) { return i >= 0 ? celtic_cells + i : nullptr; };
            celtic_trace.current_cell = at(current_cell);
            celtic_trace.previous_cell = at(previous_cell);
            paths_kept = false;
        }
        if (graphics_enabled) request_window_redisplay(0);
    }
    // The read is about to replace the grid: its paths belong to the kept cells when no other grid
    // came between, and then go with them (their tracing marks taken again, as they stand now).
    void keep_paths() {
        if (paths_kept || celtic_cell_installs() != installs || celtic_cell_count() != count) {
            discard_paths();
            return;
        }
        for (int i = 0; i < count; i++) {
            std::memcpy(cells[i].xing, celtic_cells[i].xing, sizeof cells[i].xing);
            std::memcpy(cells[i].visits, celtic_cells[i].visits, sizeof cells[i].visits);
            std::memcpy(cells[i].used, celtic_cells[i].used, sizeof cells[i].used);
        }
        trace = celtic_trace;
        auto place = [](const CelticCell* c) { return c ? static_cast<long long>(c - celtic_cells) : -1LL; };
        current_cell = place(celtic_trace.current_cell);
        previous_cell = place(celtic_trace.previous_cell);
        paths = set_paths_aside();
        paths_kept = true;
    }
};

KeptGrid* loading_grid = nullptr;  // the innermost load's

KeptGrid::~KeptGrid() {
    std::free(cells);
    if (loading_grid == this) loading_grid = outer;
}

std::unique_ptr<KeptSection> keep_grid() {
    auto kept = std::make_unique<KeptGrid>();
    kept->installs = celtic_cell_installs();
    kept->grid = celtic_grid;
    kept->grid.hovered_cell = nullptr;
    kept->grid.primary_hover = kept->grid.secondary_hover = 0;
    kept->in_use = celtic_settings.grid_in_use;
    const int n = celtic_cell_count();
    if (celtic_cells && n > 0) {
        kept->cells = allocate_celtic_cells(n);
        if (!kept->cells) throw std::bad_alloc();
        std::memcpy(static_cast<void*>(kept->cells), celtic_cells, sizeof(CelticCell) * static_cast<size_t>(n));
        auto moved = [&](CelticCell* p) { return p ? kept->cells + (p - celtic_cells) : nullptr; };
        for (int i = 0; i < n; i++) {
            CelticCell& c = kept->cells[i];
            for (int k = 0; k < 4; k++) {
                c.neighbour[k] = moved(c.neighbour[k]);
                c.diagonal[k] = moved(c.diagonal[k]);
            }
            c.prev = moved(c.prev);
            c.next = moved(c.next);
        }
        kept->count = n;
    }
    kept->outer = loading_grid;
    loading_grid = kept.get();
    return kept;
}
}  // namespace

// Outside a load nothing could put the paths back: they are discarded, as the read always did.
static void set_paths_aside_for_the_load() {
    if (loading_grid) loading_grid->keep_paths();
    else discard_paths();
}

void register_celtic_file_section() {
    OwnedSection section;
    section.tag = "CELT";
    section.read = read_celt_section;
    section.write = celt_write;
    section.active = celt_active;
    section.keep = keep_grid;
    register_owned_section(section);
}
