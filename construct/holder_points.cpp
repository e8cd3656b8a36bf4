// The tangle-holder point list: replaced whole by each writer, read by the holder tools.
#include "construct/holder_points.h"

#include <algorithm>

static std::vector<HolderPoint> points_store;
static bool points_set = false;

void set_tholder_point_list(const std::vector<HolderPoint>& points) {
    if (&points != &points_store) points_store = points;
    points_set = true;
    std::stable_sort(points_store.begin(), points_store.end(),
                     [](const HolderPoint& a, const HolderPoint& b) { return a.x < b.x; });
}
const std::vector<HolderPoint>& tholder_point_list() { return points_store; }
bool tholder_point_list_is_set() { return points_set; }
