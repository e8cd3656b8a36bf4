// The start of a psout run's projection and its page ranges, one home for both methods.
#include "export/ps_projection_start.h"

#include <algorithm>
#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "export/ps_fragments.h"
#include "model/view_matrix.h"

void start_ps_projection(PsProjection& q) {
    const int mode = params.psmode;
    q.string_family = mode >= 40 && mode <= 60;
    if (mode == 40 || mode == 41 || mode == 44 || mode == 45) q.string_kind = 1;
    else if (mode == 42 || mode == 43) q.string_kind = 2;
    else if (q.string_family && q.string_kind == 0) q.string_kind = 1;

    q.xmin = q.ymin = 100000;
    q.xmax = q.ymax = -100000;
    q.s = 1;
    q.xs = q.ys = q.xt = q.yt = 0;
    // The view matrix's rows: the screen's right and up in knot coordinates.
    const double* m = view_matrix.m;
    q.X = Vec3{static_cast<float>(m[0]), static_cast<float>(m[4]), static_cast<float>(m[8])};
    q.Y = Vec3{static_cast<float>(m[1]), static_cast<float>(m[5]), static_cast<float>(m[9])};
    cross_product(&q.D, &q.X, &q.Y);
    normalize_vector(&q.D, &q.D);
    normalize_vector(&q.X, &q.X);
    normalize_vector(&q.Y, &q.Y);
}

bool set_ps_projection_ranges(PsProjection& q) {
    q.xr = q.xmax - q.xmin;
    q.yr = q.ymax - q.ymin;
    q.range_max = std::max(q.xr, q.yr);
    if (!(q.xr != 0) || !(q.yr != 0) || !std::isfinite(q.xr) || !std::isfinite(q.yr)) {
        report_message("!x or y range is zero.");
        return false;
    }
    q.xs = (q.xmin + q.xmax) / 2;
    q.ys = (q.ymin + q.ymax) / 2;
    return true;
}
