// The elementary tangles (zero, infinity, crossings, integer tangles) and the tangle algebra:
// twists, turns and reflections, mirrors, sum, product, numerator closure and the cube.
#include "tangles/tangle_operations.h"

#include <cmath>
#include <cstdlib>

#include "core/output.h"
#include "core/random.h"
#include "tangles/tangle_calculator.h"

static void tangle_sum(Tangle* upper, Tangle* lower);
static void tangle_product(Tangle* upper, Tangle* lower);
static void add_tangle_twist(Tangle* t);

// ---- Elementary tangles ----

// The 3s x 3s square: ends at the corners, four inner beads on the inner square; a crossing has
// its negative-slope strand (NW-SE) lowered to zlow, so the positive-slope strand passes over.
Tangle* make_basic_tangle(int kind) {
    const double s = tangle_layout.spacing;
    Tangle* t = new_tangle();
    TangleBead* nw = add_tangle_bead(t);
    TangleBead* ne = add_tangle_bead(t);
    TangleBead* se = add_tangle_bead(t);
    TangleBead* sw = add_tangle_bead(t);
    TangleBead* p_ne = add_tangle_bead(t);
    TangleBead* p_se = add_tangle_bead(t);
    TangleBead* p_sw = add_tangle_bead(t);
    TangleBead* p_nw = add_tangle_bead(t);
    set_vector(&nw->position, 0, 3 * s, 0);
    set_vector(&ne->position, 3 * s, 3 * s, 0);
    set_vector(&se->position, 3 * s, 0, 0);
    set_vector(&sw->position, 0, 0, 0);
    set_vector(&p_ne->position, 2 * s, 2 * s, 0);
    set_vector(&p_se->position, 2 * s, s, 0);
    set_vector(&p_sw->position, s, s, 0);
    set_vector(&p_nw->position, s, 2 * s, 0);
    t->ends[kNW] = nw;
    t->ends[kNE] = ne;
    t->ends[kSE] = se;
    t->ends[kSW] = sw;
    link_tangle_beads(nw, p_nw);
    link_tangle_beads(se, p_se);
    link_tangle_beads(p_sw, sw);
    link_tangle_beads(ne, p_ne);
    switch (kind) {
        case 3:
            set_vector(&p_nw->position, s, 3 * s, 0);
            set_vector(&p_ne->position, 2 * s, 3 * s, 0);
            set_vector(&p_se->position, 2 * s, 0, 0);
            set_vector(&p_sw->position, s, 0, 0);
            [[fallthrough]];
        case 0:
            link_tangle_beads(p_ne, p_nw);
            link_tangle_beads(p_se, p_sw);
            break;
        case 1:
            p_nw->position.z = tangle_layout.zlow;
            p_se->position.z = tangle_layout.zlow;
            [[fallthrough]];
        case 4:
            link_tangle_beads(p_se, p_nw);
            link_tangle_beads(p_ne, p_sw);
            break;
        case 2:
            link_tangle_beads(p_ne, p_se);
            link_tangle_beads(p_sw, p_nw);
            break;
        default: break;
    }
    return t;
}

Tangle* make_elementary_tangle(char c, int kind) {
    Tangle* t = make_basic_tangle(kind);
    if (kind == 1 && c >= '2' && c <= '9')
        for (int k = 0; k < c - '1'; k++) add_tangle_twist(t);
    if (tangle_sense == 2) tangle_calc_apply('Z');
    return tangle_stack.top;
}

// One more crossing of the same sense on the right: the strand from the old NE end runs down,
// lowered, to the new SE end; the strand from the old SE end runs up in the plane to the new NE.
// The y values are absolute: the tangle spans y from 0 to 3s, as every integer tangle does.
static void add_tangle_twist(Tangle* t) {
    const double s = tangle_layout.spacing;
    double xm = std::max(t->ends[kNE]->position.x, t->ends[kSE]->position.x);
    TangleBead* q[6];
    for (auto& b : q) b = add_tangle_bead(t);
    set_vector(&q[0]->position, xm + 3 * s, 3 * s, 0);
    set_vector(&q[1]->position, xm + 3 * s, 0, 0);
    set_vector(&q[2]->position, xm + 2 * s, 2 * s, 0);
    set_vector(&q[3]->position, xm + 2 * s, s, 0);
    set_vector(&q[4]->position, xm + s, s, 0);
    set_vector(&q[5]->position, xm + s, 2 * s, 0);
    link_tangle_beads(t->ends[kNE], q[5]);
    link_tangle_beads(q[5], q[3]);
    link_tangle_beads(q[3], q[1]);
    link_tangle_beads(t->ends[kSE], q[4]);
    link_tangle_beads(q[4], q[2]);
    link_tangle_beads(q[2], q[0]);
    q[3]->position.z = tangle_layout.zlow;
    q[5]->position.z = tangle_layout.zlow;
    t->ends[kNE] = q[0];
    t->ends[kSE] = q[1];
}

// The integer tangle n: |n| crossings of one sense, mirrored exactly when (n >= 0) equals
// (biology sense), so that a negative n in math sense has the other sense.
Tangle* make_integer_tangle(int n) {
    if (n == 0) {
        tangle_calc_apply('0');
        return tangle_stack.top;
    }
    long long crossings = std::llabs(static_cast<long long>(n));
    if (crossings > kMaxIntegerTangleCrossings) {
        report_format("!too many crossings (%lld) for an integer tangle (at most %d)", crossings,
                      kMaxIntegerTangleCrossings);
        return nullptr;
    }
    int sense = tangle_sense;
    Tangle* t = make_basic_tangle(1);
    for (long long k = 1; k < crossings; k++) add_tangle_twist(t);
    if ((n >= 0) == (sense == 2)) tangle_calc_apply('Z');
    return tangle_stack.top;
}

// '?': zero, infinity or a crossing of either sense, one draw of the program's generator.
void make_random_elementary_tangle() {
    switch (rand_integer(0, 4)) {
        case 0: make_elementary_tangle('a', 0); break;
        case 1: make_elementary_tangle('a', 2); break;
        case 2: make_elementary_tangle('1', 1); break;
        default:
            make_elementary_tangle('1', 1);
            tangle_layout.mirror_offset = tangle_layout.zlow;
            mirror_tangle_z(tangle_stack.top);
            break;
    }
}

// ---- Operations ----

// An operation may leave an end anywhere on a side of the box next to its own corner: after an
// unequal sum the shorter summand's ends sit part-way up the box's side, after a twist the new
// ends sit part-way along its bottom. Every construction that draws new strands outside the box
// (a twist below it, a reflection's or a sum's links beside it, the closing arcs, the cube and
// the template holders) takes straight segments from the ends; from such an end they would run
// through the tangle's own strands, often at the same height. So before drawing, each end that
// is off its corner is led out by one spacing from its side and then along the grown box to its
// corner; an end at its corner gets no bead unless its corner moved with the grown box.
void square_tangle_ends(Tangle* t) {
    if (!t || t->free_ends != 4 || !t->first_bead) return;
    for (TangleBead* e : t->ends)
        if (!e) return;
    const double s = tangle_layout.spacing;
    const double tol = 0.01 * std::fabs(s);
    Vec3 lo = t->first_bead->position, hi = lo;
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        max_vector(&hi, &hi, &b->position);
        min_vector(&lo, &lo, &b->position);
    }
    // Per end: its corner's sides (vertical: left or right; horizontal: top or bottom).
    const bool right_side[4] = {false, true, true, false};
    const bool top_side[4] = {true, true, false, false};
    enum Lead { kAtCorner, kOutVertically, kOutHorizontally };
    Lead lead[4];
    bool grow_left = false, grow_right = false, grow_top = false, grow_bottom = false;
    for (int k = 0; k < 4; k++) {
        const Vec3& p = t->ends[k]->position;
        double cx = right_side[k] ? hi.x : lo.x, cy = top_side[k] ? hi.y : lo.y;
        bool on_vertical = std::fabs(p.x - cx) <= tol, on_horizontal = std::fabs(p.y - cy) <= tol;
        lead[k] = kAtCorner;
        if (on_vertical && on_horizontal) continue;
        if (on_horizontal) {
            lead[k] = kOutVertically;
            (top_side[k] ? grow_top : grow_bottom) = true;
        } else if (on_vertical) {
            lead[k] = kOutHorizontally;
            (right_side[k] ? grow_right : grow_left) = true;
        }
    }
    if (!grow_left && !grow_right && !grow_top && !grow_bottom) return;
    const double left = lo.x - (grow_left ? s : 0), right = hi.x + (grow_right ? s : 0);
    const double top = hi.y + (grow_top ? s : 0), bottom = lo.y - (grow_bottom ? s : 0);
    for (int k = 0; k < 4; k++) {
        TangleBead* end = t->ends[k];
        const Vec3 p = end->position;
        const double cx = right_side[k] ? right : left, cy = top_side[k] ? top : bottom;
        if (lead[k] == kAtCorner && std::fabs(p.x - cx) <= tol && std::fabs(p.y - cy) <= tol) continue;
        auto extend = [&end, t](double x, double y, double z) {
            TangleBead* b = add_tangle_bead(t);
            set_vector(&b->position, x, y, z);
            link_tangle_beads(end, b);
            end = b;
        };
        if (lead[k] == kOutVertically) extend(p.x, cy, p.z);
        if (lead[k] == kOutHorizontally) extend(cx, p.y, p.z);
        if (std::fabs(end->position.x - cx) > tol || std::fabs(end->position.y - cy) > tol) extend(cx, cy, p.z);
        t->ends[k] = end;
    }
    t->framed = 0;
}

// A half twist below t: the strands from SW and SE cross between the rows yb - s and yb - 2s;
// '+' lowers the negative-slope strand (the sense of an elementary crossing), '-' the other.
void twist_tangle(char c, Tangle* t) {
    const double s = tangle_layout.spacing;
    square_tangle_ends(t);
    TangleBead* sw = t->ends[kSW];
    TangleBead* se = t->ends[kSE];
    double xa = 0.667 * sw->position.x + 0.333 * se->position.x;
    double yb = std::min(se->position.y, sw->position.y);
    TangleBead* r[6];
    for (auto& b : r) b = add_tangle_bead(t);
    set_vector(&r[0]->position, xa, yb - s, 0);
    set_vector(&r[1]->position, xa + s, yb - s, 0);
    set_vector(&r[2]->position, xa, yb - 2 * s, 0);
    set_vector(&r[3]->position, xa + s, yb - 2 * s, 0);
    set_vector(&r[4]->position, xa - s, yb - 3 * s, 0);
    set_vector(&r[5]->position, xa + 2 * s, yb - 3 * s, 0);
    link_tangle_beads(sw, r[0]);
    link_tangle_beads(r[1], se);
    link_tangle_beads(r[3], r[0]);
    link_tangle_beads(r[1], r[2]);
    link_tangle_beads(r[3], r[5]);
    link_tangle_beads(r[2], r[4]);
    if (c == '+') {
        r[0]->position.z = tangle_layout.zlow;
        r[3]->position.z = tangle_layout.zlow;
    } else {
        r[1]->position.z = tangle_layout.zlow;
        r[2]->position.z = tangle_layout.zlow;
    }
    t->ends[kSE] = r[5];
    t->ends[kSW] = r[4];
    t->framed = 0;
}

// Reflection in the NW-SE diagonal, (x, y) -> (-y, -x): NE and SW trade places, and the two
// right-hand ends are pushed out by one bead each to a common x.
static void reflect_tangle_diagonal(Tangle* t) {
    const double s = tangle_layout.spacing;
    square_tangle_ends(t);
    map_tangle_xy(t, 0, -1, -1, 0);
    Vec3 lo, hi;
    centre_tangle(t, &lo, &hi);
    std::swap(t->ends[kNE], t->ends[kSW]);
    TangleBead* e1 = add_tangle_bead(t);
    TangleBead* e2 = add_tangle_bead(t);
    set_vector(&e1->position, hi.x + s, t->ends[kNE]->position.y, 0);
    set_vector(&e2->position, hi.x + s, t->ends[kSE]->position.y, 0);
    link_tangle_beads(e1, t->ends[kNE]);
    link_tangle_beads(e2, t->ends[kSE]);
    t->ends[kNE] = e1;
    t->ends[kSE] = e2;
    t->framed = 0;
}

// '@' a quarter turn counterclockwise, 'x' and 'y' the reflections in the axes, 'r' the diagonal.
void turn_tangle(char op) {
    Tangle* t = tangle_stack.top;
    if (!t) return;
    TangleBead* nw = t->ends[kNW];
    TangleBead* ne = t->ends[kNE];
    TangleBead* se = t->ends[kSE];
    TangleBead* sw = t->ends[kSW];
    auto set_ends = [t](TangleBead* a, TangleBead* b, TangleBead* c, TangleBead* d) {
        t->ends[kNW] = a;
        t->ends[kNE] = b;
        t->ends[kSE] = c;
        t->ends[kSW] = d;
    };
    switch (op) {
        case '@':
            map_tangle_xy(t, 0, -1, 1, 0);
            set_ends(ne, se, sw, nw);
            break;
        case 'x':
            map_tangle_xy(t, -1, 0, 0, 1);
            set_ends(ne, nw, sw, se);
            break;
        case 'y':
            map_tangle_xy(t, 1, 0, 0, -1);
            set_ends(sw, se, ne, nw);
            break;
        case 'r': reflect_tangle_diagonal(t); break;
        default: return;
    }
    t->framed = 0;
}

// z -> (zlow - z) - offset: with the offset zlow ('Z') the reflection z -> -z, with 0 ('z') the
// exchange of the heights 0 and zlow. Both turn every crossing over.
void mirror_tangle_z(Tangle* t) {
    for (TangleBead* b = t->first_bead; b; b = b->next)
        b->position.z = (tangle_layout.zlow - b->position.z) - tangle_layout.mirror_offset;
}

void tangle_binary_operation(char op, Tangle* upper, Tangle* lower) {
    if (!upper || !lower) {
        report_message("Null pointer in tangle binary operation.");
        tangle_link_error = 1;
        return;
    }
    switch (op) {
        case '#': tangle_sum(upper, lower); break;
        case '*': tangle_product(upper, lower); break;
        case '&': apply_tangle_macro("@e@e#@@@"); break;
        default: break;
    }
}

// A + B with B (below) on the left and A (the top) on the right, both centred on y = 0; the
// result is B's record, A's record is popped.
static void tangle_sum(Tangle* upper, Tangle* lower) {
    const double s = tangle_layout.spacing;
    Tangle* a = upper;
    Tangle* b = lower;
    square_tangle_ends(a);
    square_tangle_ends(b);
    Vec3 min_b, max_b, min_a, max_a;
    centre_tangle(b, &min_b, &max_b);
    centre_tangle(a, &min_a, &max_a);
    double height_b = max_b.y - min_b.y, height_a = max_a.y - min_a.y;
    translate_tangle(a, (max_b.x + s) - min_a.x, 0);
    link_tangle_beads(b->ends[kNE], a->ends[kNW]);
    link_tangle_beads(b->ends[kSE], a->ends[kSW]);
    b->ends[kNE] = a->ends[kNE];
    b->ends[kSE] = a->ends[kSE];
    if (a->first_bead) {
        if (b->last_bead)
            b->last_bead->next = a->first_bead;
        else
            b->first_bead = a->first_bead;
        b->last_bead = a->last_bead;
    }
    a->first_bead = a->last_bead = nullptr;
    if (tangle_stack.top == a) pop_tangle();
    b->framed = 0;
    if (tangle_padding != 1) return;
    Vec3 lo, hi;
    centre_tangle(b, &lo, &hi);
    double height = hi.y - lo.y;
    bool right = false, left = false;
    auto pad = [b, &lo, &hi](double x, int upper_end, int lower_end) {
        TangleBead* p1 = add_tangle_bead(b);
        TangleBead* p2 = add_tangle_bead(b);
        set_vector(&p1->position, x, hi.y, 0);
        set_vector(&p2->position, x, lo.y, 0);
        link_tangle_beads(p1, b->ends[upper_end]);
        link_tangle_beads(p2, b->ends[lower_end]);
        b->ends[upper_end] = p1;
        b->ends[lower_end] = p2;
    };
    if (height - height_a > 0.1 * s) {
        pad(hi.x + s, kNE, kSE);
        right = true;
    }
    if (height - height_b > 0.1 * s) {
        pad(lo.x - s, kNW, kSW);
        left = true;
    }
    if (right && left) print_text("padded left and right\n");
}

static void tangle_product(Tangle* upper, Tangle* lower) {
    reflect_tangle_diagonal(lower);
    tangle_sum(upper, lower);
}

// Two arcs at the height zc join NW to NE above and SW to SE below, passing over the plane.
void numerator_closure(Tangle* t) {
    if (!t) {
        report_message("No tangles on tangle stack.");
        return;
    }
    if (t->free_ends != 4) {
        report_format("!Tangle has %d free ends, expecting 4.", t->free_ends);
        return;
    }
    square_tangle_ends(t);
    t->free_ends = 0;
    const double h = tangle_layout.closure_offset, zc = tangle_layout.closure_height;
    const Vec3& nw = t->ends[kNW]->position;
    const Vec3& ne = t->ends[kNE]->position;
    const Vec3& se = t->ends[kSE]->position;
    const Vec3& sw = t->ends[kSW]->position;
    TangleBead* c1 = add_tangle_bead(t);
    TangleBead* c2 = add_tangle_bead(t);
    TangleBead* c3 = add_tangle_bead(t);
    TangleBead* c4 = add_tangle_bead(t);
    set_vector(&c1->position, nw.x, nw.y + h, zc);
    set_vector(&c2->position, ne.x, ne.y + h, zc);
    set_vector(&c3->position, se.x, se.y - h, zc);
    set_vector(&c4->position, sw.x, sw.y - h, zc);
    link_tangle_beads(t->ends[kNW], c1);
    link_tangle_beads(c1, c2);
    link_tangle_beads(c2, t->ends[kNE]);
    link_tangle_beads(t->ends[kSW], c4);
    link_tangle_beads(c4, c3);
    link_tangle_beads(c3, t->ends[kSE]);
}

// The six top tangles on the faces of a cube: each is centred, turned by 45 degrees, lifted to
// 1.2 R (R the largest bead distance from a tangle's centre) and carried onto the axes
// (axis i, axis i + 2, axis i + 4 mod 6; axes +x, -x, +y, -y, +z, -z), then the 24 ends are
// joined in twelve pairs along the cube's edges.
void cube_tangles() {
    Tangle* t[6];
    Tangle* p = tangle_stack.top;
    for (int k = 0; k < 6; k++, p = p ? p->below : nullptr) t[k] = p;
    print_text("Centering tangles ... ");
    for (Tangle* tk : t)
        if (tk) {
            square_tangle_ends(tk);
            centre_tangle(tk, nullptr, nullptr);
        }
    print_text("Done.\n");
    print_text("Rotating beads ... ");
    const double c45 = 0.7071067811865475;
    double radius = 0.0;
    for (Tangle* tk : t) {
        if (!tk) continue;
        for (TangleBead* b = tk->first_bead; b; b = b->next) {
            double x = b->position.x, y = b->position.y;
            b->position.x = c45 * (x - y);
            b->position.y = c45 * (x + y);
            radius = std::max(radius, std::sqrt(b->position.x * b->position.x + b->position.y * b->position.y));
        }
    }
    print_text("Done.\n");
    print_text("Placing beads ... ");
    for (int i = 0; i < 6; i++) {
        if (!t[i]) {
            report_message("This can't happen!!");
            return;
        }
        const int axes[3] = {i, (i + 2) % 6, (i + 4) % 6};
        for (TangleBead* b = t[i]->first_bead; b; b = b->next) {
            Vec3 q = b->position;
            q.z += 1.2 * radius;
            double out[3];
            for (int k = 0; k < 3; k++) {
                int axis = axes[k];
                out[k] = (axis % 2 ? -1.0 : 1.0) * q[axis / 2];
            }
            set_vector(&b->position, out[0], out[1], out[2]);
        }
    }
    print_text("Done.\n");
    static const int pairs[12][4] = {{0, kNW, 5, kSW}, {0, kNE, 2, kSE}, {0, kSE, 4, kNE}, {0, kSW, 3, kNW},
                                     {1, kNW, 4, kSW}, {1, kNE, 3, kSE}, {1, kSE, 5, kNE}, {1, kSW, 2, kNW},
                                     {2, kNE, 4, kSE}, {2, kSW, 5, kNW}, {3, kNE, 5, kSE}, {3, kSW, 4, kNW}};
    for (const auto& e : pairs) link_tangle_beads(t[e[0]]->ends[e[1]], t[e[2]]->ends[e[3]]);
}
