// The tangle-holder point list: replaced whole by each writer, read by the holder selection.
#include "construct/holder_points.h"

static std::vector<Vec3> points_store;

void set_tholder_point_list(const std::vector<Vec3>& points) { points_store = points; }
const std::vector<Vec3>& tholder_point_list() { return points_store; }
