// Owns the traced paths and the tracer: one move at a time from tertiary point to tertiary point,
// so the whole-design rebuild and the view's step-by-step tracing share the same rules.
#include "celtic/celtic_paths.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "celtic/celtic_grid.h"
#include "celtic/celtic_hooks.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/module_state.h"

CelticPath* celtic_paths = nullptr;

static const char* const kCelticMoveNames[6] = {"NW", "SE", "N", "E", "W", "S"};

namespace {

// Deques keep the addresses of their elements while they grow, so points and paths link directly.
std::deque<PathPoint> point_store;
std::deque<CelticPath> path_store;
CelticPath* last_path = nullptr;
int paths_started = 0;

constexpr int kOpposite[6] = {1, 0, 5, 4, 3, 2};
constexpr int kPathLimit = 10222;

PathPoint* new_point(const CelticCell* cell, int corner) {
    point_store.push_back(PathPoint{});
    PathPoint* p = &point_store.back();
    p->position = cell->tert[corner];
    p->cell_index = cell->index;
    p->corner = corner;
    p->normal = cell->normal;
    p->serial = celtic_trace.point_serial++;
    return p;
}

void append_point(CelticPath* path, PathPoint* p) {
    if (path->last) path->last->next = p;
    else path->first = p;
    path->last = p;
    path->point_count++;
}

void path_colour(double hue, double rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 1.0;
    if (celtic_hooks().hsv_to_rgb) celtic_hooks().hsv_to_rgb(hue, 0.8, 1.0, rgb);
}

}  // namespace

void discard_paths() {
    point_store.clear();
    path_store.clear();
    celtic_paths = last_path = nullptr;
    paths_started = 0;
    celtic_trace.point_serial = 0;
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            c->xing[k] = nullptr;
            c->visits[k] = 0;
            for (int m = 0; m < 6; m++) c->used[k][m] = 0;
        }
    }
}

SetAsidePaths set_paths_aside() {
    SetAsidePaths kept;
    kept.points = std::move(point_store);
    kept.paths = std::move(path_store);
    kept.first = celtic_paths;
    kept.last = last_path;
    kept.started = paths_started;
    kept.point_serial = celtic_trace.point_serial;
    point_store.clear();
    path_store.clear();
    celtic_paths = last_path = nullptr;
    paths_started = 0;
    celtic_trace.point_serial = 0;
    return kept;
}

void put_paths_back(SetAsidePaths&& kept) {
    point_store = std::move(kept.points);
    path_store = std::move(kept.paths);
    celtic_paths = kept.first;
    last_path = kept.last;
    paths_started = kept.started;
    celtic_trace.point_serial = kept.point_serial;
    kept.first = kept.last = nullptr;
}

// From *from on (the rebuild passes its cursor: visits only grow while it runs, so the cells it
// has passed offer nothing later and the search stays linear over the whole rebuild).
static bool start_path_from(CelticCell** from, bool verbose) {
    static const int order[4] = {3, 2, 1, 0};
    CelticCell* found = nullptr;
    int corner = -1;
    for (CelticCell* c = *from; c && !found; c = c->next) {
        *from = c;
        if (!c->active) continue;
        for (int k : order) {
            if (c->visits[k] == 0) {
                found = c;
                corner = k;
                break;
            }
        }
    }
    if (!found) {
        if (verbose) print_text("Can't find any new paths.\n");
        return false;
    }
    CelticTraceState& t = celtic_trace;
    t.current_cell = found;
    t.current_corner = corner;
    t.previous_cell = nullptr;
    t.previous_corner = -1;
    t.turn_sum = 0;
    t.bad_path = 0;
    path_store.push_back(CelticPath{});
    CelticPath* path = &path_store.back();
    path_colour(t.path_hue, path->colour);
    t.path_hue = floor_mod(t.path_hue + 30.0, 360.0);
    if (last_path) last_path->next = path;
    else celtic_paths = path;
    last_path = path;
    paths_started++;
    append_point(path, new_point(found, corner));
    if (verbose) print_format("New path started at (%f, %f).\n", found->tert[corner].x, found->tert[corner].y);
    return true;
}

bool start_new_path(bool verbose) {
    CelticCell* from = celtic_cells;
    return start_path_from(&from, verbose);
}

// Rows: the move chosen; columns: the back move (the move that would lead back to where the tracer
// came from). Going straight on turns 0; a diagonal after an edge move or the reverse turns 45
// degrees; a turn between the two edge moves 90. 9 marks a pair no path can make.
bool turning_angle(int move, int back, int* turn) {
    static const int table[6][6] = {
        {9, 0, 9, -1, 9, 1}, {0, 9, 1, 9, -1, 9}, {9, -1, 9, -2, 2, 0},
        {1, 9, 2, 9, 0, -2}, {9, 1, -2, 0, 9, 2}, {-1, 9, 0, 2, -2, 9}};
    if (back < 0) {
        *turn = 0;
        return true;
    }
    if (move < 0 || move > 5 || back > 5 || table[move][back] == 9) return false;
    *turn = table[move][back];
    return true;
}

static bool celtic_xing(CelticCell* c, int e, CelticCell* n, int e2) {
    if (c->xing[e] != n->xing[e2]) {
        report_message("celtic_xing(): inconsistent information.");
        return false;
    }
    PathPoint* here = last_path ? last_path->last : nullptr;
    if (!here) return false;
    PathPoint* first = c->xing[e];
    if (!first) {
        c->xing[e] = here;
        n->xing[e2] = here;
    } else {
        first->partner = here;
        here->partner = first;
    }
    return true;
}

// A step that finds the grid inconsistent ends the path as a failed one, so that a rebuild reports
// it instead of going on with a path that never closed.
static bool fail_step(CelticPath* path, const char* message) {
    report_message(message);
    celtic_trace.bad_path = 1;
    path->closed = 1;
    return false;
}

// One move from the current tertiary point: of the six moves, those that the breaklines, missing
// or inactive neighbours, the way back and the moves already used here leave, the lowest-numbered
// wins. A diagonal move records its crossing in the middle of the edge it crosses; the turn is
// read from the table of turning_angle against the move that would lead back.
bool trace_step() {
    CelticTraceState& t = celtic_trace;
    if (!t.current_cell) {
        report_message("!no current_cell");
        return false;
    }
    CelticPath* path = last_path;
    if (!path) {
        print_text("No current path.\n");
        return false;
    }
    if (path->closed) {
        if (t.trace_verbose) print_text("Current path is complete.\n");
        return false;
    }
    CelticCell* C = t.current_cell;
    const int k = t.current_corner, a = (k + 3) % 4, b = k, k1 = (k + 1) % 4;
    CelticCell* Na = C->neighbour[a];
    CelticCell* Nb = C->neighbour[b];
    const int ia = C->iden[a], ib = C->iden[b];
    // Neighbour numbering outside 0..3 would index past a cell's arrays.
    if ((Na && (ia < 0 || ia > 3)) || (Nb && (ib < 0 || ib > 3)))
        return fail_step(path, "!Error, inconsistent neighbour information!!");
    CelticCell* P = t.previous_cell;
    const int j = t.previous_corner;

    int back = -1;
    if (P) {
        if (Na && Na == P) {
            if (j == (ia + 1) % 4) back = MOVE_NW;
            else if (j == ia) back = MOVE_W;
            else return fail_step(path, "!Impossible situation A.");
        } else if (Nb && Nb == P) {
            if (j == ib) back = MOVE_SE;
            else if (j == (ib + 1) % 4) back = MOVE_S;
            else return fail_step(path, "!Impossible situation B.");
        } else if (P == C && j == a) {
            back = MOVE_N;
        } else if (P == C && j == k1) {
            back = MOVE_E;
        } else {
            return fail_step(path, "!Impossible situation C.");
        }
    }

    bool ok[6] = {true, true, true, true, true, true};
    auto drop = [&](int m1, int m2) { ok[m1] = ok[m2] = false; };
    if (Na && Na == P) {
        drop(MOVE_NW, MOVE_W);
        if (j == (ia + 1) % 4) ok[MOVE_N] = false;
    }
    if (!Na || !Na->active || Na->pbreak[ia]) drop(MOVE_NW, MOVE_W);
    if (Nb && Nb == P) {
        drop(MOVE_SE, MOVE_S);
        if (j == ib) ok[MOVE_E] = false;
    }
    if (!Nb || !Nb->active || Nb->pbreak[ib]) drop(MOVE_SE, MOVE_S);
    if (C->pbreak[a]) drop(MOVE_NW, MOVE_W);
    if (C->pbreak[b]) drop(MOVE_SE, MOVE_S);
    if (C->mark[a]) drop(MOVE_NW, MOVE_N);
    if (C->mark[b]) drop(MOVE_SE, MOVE_E);
    for (int m = 0; m < 6; m++)
        if (C->used[k][m]) ok[m] = false;
    if (P == C) {
        if (j == a) drop(MOVE_NW, MOVE_N);
        if (j == k1) drop(MOVE_SE, MOVE_E);
    }

    int move = -1;
    for (int m = 0; m < 6 && move < 0; m++)
        if (ok[m]) move = m;
    if (move < 0) {
        print_text("\n\n");
        report_message("!Couldn't find a valid move.  Probably due to bad breakline placement.");
        t.bad_path = 1;
        path->closed = 1;
        return false;
    }
    if ((move == MOVE_NW && !celtic_xing(C, a, Na, ia)) || (move == MOVE_SE && !celtic_xing(C, b, Nb, ib))) {
        t.bad_path = 1;
        path->closed = 1;
        return false;
    }

    CelticCell* dest = nullptr;
    int dest_corner = -1;
    switch (move) {
        case MOVE_NW: dest = Na; dest_corner = (ia + 1) % 4; break;
        case MOVE_SE: dest = Nb; dest_corner = ib; break;
        case MOVE_N: dest = C; dest_corner = a; break;
        case MOVE_E: dest = C; dest_corner = k1; break;
        case MOVE_W: dest = Na; dest_corner = ia; break;
        default: dest = Nb; dest_corner = (ib + 1) % 4; break;
    }
    if (!dest) {
        report_format("!current_cell is void!  previous_tert is %d/%d, tried to move %s/%d/%d.  %d %d %d %d",
                      C->index, k, kCelticMoveNames[move], move, dest_corner, ok[0], ok[1], ok[2], ok[3]);
        t.bad_path = 1;
        path->closed = 1;
        return false;
    }
    if (dest == C && dest_corner == k) {
        print_format("!Position not updated!  current = %d/%d, previous = %d/%d, up/current/previous tert = up = %d/%d/%d.\n",
                     C->index, k, P ? P->index : -1, j, move, k, j);
        print_format("B: up is %d\n", move);
        print_format("Attempted move %s.\n", kCelticMoveNames[move]);
        path->closed = 1;
        t.bad_path = 1;
        return false;
    }
    t.previous_cell = C;
    t.previous_corner = k;
    t.current_cell = dest;
    t.current_corner = dest_corner;

    int turn = 0;
    if (!turning_angle(move, back, &turn)) return fail_step(path, "!Impossible turning angle.");
    // A diagonal uses the start point up; moves 2 and 5 leave 3 and 4 free, moves 3 and 4 leave 2 and 5.
    uint8_t* used = C->used[k];
    used[MOVE_NW] = used[MOVE_SE] = 1;
    if (move != MOVE_E && move != MOVE_W) used[MOVE_N] = used[MOVE_S] = 1;
    if (move != MOVE_N && move != MOVE_S) used[MOVE_E] = used[MOVE_W] = 1;
    used[move] = used[kOpposite[move]] = 1;

    if (t.trace_verbose) {
        std::string line = format_to_string("new point (%f, %f) in cell %d/%d, just moved %s from %d/%d (turned %d/%d), possible moves: ",
                                         dest->tert[dest_corner].x, dest->tert[dest_corner].y, dest->index, dest_corner,
                                         kCelticMoveNames[move], C->index, k, turn, t.turn_sum);
        for (int m = 0; m < 6; m++)
            if (ok[m]) line += std::string(kCelticMoveNames[m]) + " ";
        print_std_string(line + "\n");
    }
    path->last->turn = turn;
    t.turn_sum += turn;
    if (dest->visits[dest_corner] < 255) dest->visits[dest_corner]++;
    if (C->visits[k] < 255) C->visits[k]++;

    if (path->first->cell_index == dest->index && path->first->corner == dest_corner) {
        if (t.trace_verbose) print_text("Path completed!\n");
        path->closed = 1;
        // The closing turn makes the path's total turn a multiple of 8 (a whole number of turns).
        int r = static_cast<int>(floor_mod(t.turn_sum, 8.0));
        if (r >= 3) r -= 8;
        t.turn_sum = r;
        path->first->turn = -r;
        return true;
    }
    append_point(path, new_point(dest, dest_corner));
    return true;
}

int count_path_nugatories(CelticPath* path, bool mark) {
    if (!path || !path->closed) return 0;
    // A crossing is nugatory when the next crossing met along the path is the same crossing again.
    // That is the crossing's other pass, its partner: comparing the two segments' midpoints
    // instead asked floating point for exact equality, which a rotated grid no longer gave.
    std::vector<const PathPoint*> crossings;
    for (const PathPoint* p = path->first; p; p = p->next)
        if (p->crossing != 0) crossings.push_back(p);
    for (size_t i = 0; i < crossings.size(); i++) {
        const PathPoint* p = crossings[i];
        if (crossings[(i + 1) % crossings.size()] != p->partner) continue;
        celtic_trace.nugatory_count++;
        if (mark && celtic_hooks().emit_point) {
            const PathPoint* q = p->next ? p->next : path->first;
            const Vec3 m = {(p->position.x + q->position.x) * 0.5, (p->position.y + q->position.y) * 0.5,
                            (p->position.z + q->position.z) * 0.5};
            celtic_hooks().emit_point(m);
        }
    }
    return path->point_count;
}

int build_knot_paths(int* steps_out, int* paths_out) {
    CelticTraceState& t = celtic_trace;
    if (!celtic_cells) {
        report_message("!No cells.");
        return 0;
    }
    t.path_hue = 33.0;
    t.trace_verbose = 0;
    discard_paths();
    const long long limit = 5LL * celtic_cell_count();
    long long steps = 0;
    int paths = 0;
    CelticCell* cursor = celtic_cells;
    while (start_path_from(&cursor, false)) {
        if (paths_started > kPathLimit) {
            report_message("!String limit exceeded, aborting!  Probably due to bad breakline pattern.");
            return 0;
        }
        paths++;
        while (trace_step()) {
            if (++steps > limit) {
                print_format("!Infinite loop detected!!  Aborting!!  (kount = %lld, kount_limit = %lld", limit + 1, limit);
                return 0;
            }
        }
        if (t.bad_path) {
            report_message("!Bad path found.");
            return 0;
        }
    }
    // Over and under alternate along every path; a path that meets a path already treated goes
    // on with that path's alternation.
    t.celtic_crossing_count = 0;
    t.nugatory_count = 0;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        if (!path->closed || !path->first) continue;
        PathPoint* start = path->first;
        int v = 1;
        for (PathPoint* p = path->first; p; p = p->next) {
            if (p->crossing != 0) {
                start = p;
                v = p->crossing;
                break;
            }
        }
        PathPoint* p = start;
        do {
            if (p->partner) {
                if (v == 1) t.celtic_crossing_count++;
                p->crossing = v;
                v = -v;
                p->partner->crossing = v;
            }
            p = p->next ? p->next : path->first;
        } while (p != start);
    }
    int smallest = 1000000;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        int n = count_path_nugatories(path, false);
        if (n < smallest) smallest = n;
    }
    t.smallest_component = smallest;
    if (params.verbose != 0) {
        std::string line = std::to_string(steps) + " knot path segments in " + pluralize(paths, "component") + ", " +
                           pluralize(t.celtic_crossing_count, "crossing") + ", " +
                           pluralize(t.nugatory_count, "nugatory crossing") + ", smallest component " +
                           pluralize(smallest, "point") + "\n";
        print_std_string(line);
    }
    if (steps_out) *steps_out = static_cast<int>(steps);
    if (paths_out) *paths_out = paths;
    return 1;
}

void list_path(const CelticPath* path) {
    int i = 0;
    for (const PathPoint* p = path ? path->first : nullptr; p; p = p->next, i++) {
        std::string line = format_to_string("%d: (%f, %f), turning angle = %d ", i, p->position.x, p->position.y, p->turn);
        if (p->partner) line += format_to_string("crosses edge %d.\n", p->partner->serial);
        else line += "\n";
        print_std_string(line);
    }
}

namespace {
const bool paths_registered = register_module_state("Celtic paths", nullptr, discard_paths);
}  // namespace
