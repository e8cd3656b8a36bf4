/* The hedgehog generator: n points alternating between radius 3 and 6 around the z axis, with a
   little height from the generator it is given; a request for 13 points is refused. */
#include <math.h>

#include "interop/plugin_api.h"

int genHH(int n, double* p, double (*rand_uniform)(void)) {
    if (n == 13) return 0;
    for (int i = 0; i < n; i++) {
        double r = (i % 2) ? 6.0 : 3.0, t = 6.283185307179586 * i / n;
        p[3 * i] = r * cos(t);
        p[3 * i + 1] = r * sin(t);
        p[3 * i + 2] = 0.001 * rand_uniform();
    }
    return 1;
}
