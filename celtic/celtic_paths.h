// The traced Celtic knot: closed paths through the tertiary points of the cells, crossing in the
// middle of the cell edges and bouncing off the breaklines, with over and under alternating.
#pragma once
#include <cstdint>
#include <deque>

#include "celtic/celtic_trace_state.h"
#include "core/vec.h"

struct CelticCell;

struct PathPoint {
    PathPoint* next;     // along the path; none after the last (the path is cyclic)
    PathPoint* partner;  // the other strand through the crossing on the segment to the next point
    int32_t crossing;    // 0 none; +1 this strand goes over; -1 under
    Vec3 position;       // a tertiary point
    int32_t cell_index;
    int32_t corner;
    Vec3 normal;         // the cell's
    int32_t turn;        // turning angle here, in units of 45 degrees, counter-clockwise positive
    int32_t serial;
};

struct CelticPath {
    PathPoint* first;
    PathPoint* last;
    CelticPath* next;
    int32_t point_count;
    int32_t closed;      // returned to its first point (also set when tracing failed)
    double colour[3];
};

// The moves from tertiary point k of a cell, a = k-1 and b = k the edges that meet at corner k:
// 0 NW and 1 SE diagonally across a and b, 2 N and 3 E along a and b inside the cell, 4 W and 5 S
// across a and b near the corner.
enum CelticMove { MOVE_NW, MOVE_SE, MOVE_N, MOVE_E, MOVE_W, MOVE_S };

extern CelticPath* celtic_paths;  // the list head, in the order the paths were started

void discard_paths();

// The traced paths as one piece, taken out of the design and put back whole. A moved deque keeps
// its elements where they are, so the points' partners, the list links and the cells' crossing
// records stay good while the piece is held.
struct SetAsidePaths {
    std::deque<PathPoint> points;
    std::deque<CelticPath> paths;
    CelticPath* first = nullptr;
    CelticPath* last = nullptr;
    int started = 0;
    int point_serial = 0;
};
// Moves the paths out, leaving the design as discard_paths leaves it except for the cells, whose
// tracing marks stay (the cells are about to be replaced, or to get these paths back).
SetAsidePaths set_paths_aside();
// Makes paths set aside the design's again, in place of whatever paths it has now.
void put_paths_back(SetAsidePaths&& kept);

bool start_new_path(bool verbose);
bool trace_step();
// The turn of a move after the back move (-1 at a path's first step), in units of 45 degrees.
bool turning_angle(int move, int back_move, int* turn);
int build_knot_paths(int* steps, int* paths);
int count_path_nugatories(CelticPath* path, bool mark);
void list_path(const CelticPath* path);
