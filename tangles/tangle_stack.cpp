// Owns the tangle stack and every tangle record and bead node on it: allocation, links, walks,
// marks, plane maps, centring, the stack's reorderings and duplication. Only the stack frees them.
#include "tangles/tangle_stack.h"

#include <vector>

#include "core/output.h"

static TangleBead* first_marked_bead(Tangle* t);

TangleStack tangle_stack;
int tangle_link_error = 0;
static int last_tangle_id = 0;

Tangle* new_tangle() {
    Tangle* t = new Tangle();
    t->id = ++last_tangle_id;
    t->free_ends = 4;
    t->below = tangle_stack.top;
    tangle_stack.top = t;
    if (!tangle_stack.bottom) tangle_stack.bottom = t;
    tangle_stack.count++;
    return t;
}

TangleBead* add_tangle_bead(Tangle* t) {
    TangleBead* b = new TangleBead();
    if (t->last_bead)
        t->last_bead->next = b;
    else
        t->first_bead = b;
    t->last_bead = b;
    return b;
}

// Each bead takes the other in its first free slot (A before B); a bead with no free slot makes
// the link impossible and then neither bead changes.
void link_tangle_beads(TangleBead* a, TangleBead* b) {
    if (!a || !b) {
        tangle_link_error = 1;
        return;
    }
    TangleBead** slot_a = !a->a ? &a->a : (!a->b ? &a->b : nullptr);
    TangleBead** slot_b = !b->a ? &b->a : (!b->b ? &b->b : nullptr);
    if (!slot_a || !slot_b || (a == b && slot_a == slot_b)) {
        tangle_link_error = 1;
        return;
    }
    *slot_a = b;
    *slot_b = a;
}

TangleBead* other_neighbour(const TangleBead* b, const TangleBead* previous) {
    return b->a != previous ? b->a : b->b;
}

TangleBead* strand_start(TangleBead* b) {
    if (!b->a && !b->b) {
        report_message("!Bead has no neighbours!");
        return nullptr;
    }
    if (!b->a || !b->b) return b;
    const TangleBead* previous = nullptr;
    TangleBead* bead = b;
    for (;;) {
        TangleBead* step = other_neighbour(bead, previous);
        if (!step) return bead;
        if (step == b) return b;
        previous = bead;
        bead = step;
    }
}

void translate_tangle(Tangle* t, double dx, double dy) {
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        b->position.x += dx;
        b->position.y += dy;
    }
}

void map_tangle_xy(Tangle* t, double a, double b, double c, double d) {
    for (TangleBead* p = t->first_bead; p; p = p->next) {
        double x = p->position.x, y = p->position.y;
        p->position.x = a * x + b * y;
        p->position.y = c * x + d * y;
    }
}

// Centres the box of the beads on the origin in x and y only; z keeps its heights, while the
// returned box is relative to the mid-height in all three components.
void centre_tangle(Tangle* t, Vec3* min_out, Vec3* max_out) {
    if (!t->first_bead) return;
    Vec3 lo = t->first_bead->position, hi = lo;
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        max_vector(&hi, &hi, &b->position);
        min_vector(&lo, &lo, &b->position);
    }
    Vec3 centre;
    midpoint(&centre, &lo, &hi);
    translate_tangle(t, -centre.x, -centre.y);
    if (min_out) subtract_vectors(min_out, &lo, &centre);
    if (max_out) subtract_vectors(max_out, &hi, &centre);
}

static void free_tangle_beads(Tangle* t) {
    TangleBead* b = t->first_bead;
    while (b) {
        TangleBead* next = b->next;
        delete b;
        b = next;
    }
    t->first_bead = t->last_bead = nullptr;
}

int pop_tangle() {
    Tangle* t = tangle_stack.top;
    if (!t) return 0;
    tangle_stack.top = t->below;
    tangle_stack.count--;
    if (tangle_stack.count == 0) tangle_stack.bottom = nullptr;
    free_tangle_beads(t);
    delete t;
    return tangle_stack.count;
}

TangleStackAside::TangleStackAside() : kept_(tangle_stack) { tangle_stack = TangleStack(); }

TangleStackAside::~TangleStackAside() {
    while (pop_tangle()) {
    }
    tangle_stack = kept_;
}

// '<' brings the bottom tangle to the top, '>' sends the top tangle to the bottom.
void rotate_tangle_stack(char c) {
    if (tangle_stack.count < 2) return;
    if (c == '<') {
        Tangle* above = tangle_stack.top;
        while (above->below != tangle_stack.bottom) above = above->below;
        Tangle* old_bottom = tangle_stack.bottom;
        above->below = nullptr;
        old_bottom->below = tangle_stack.top;
        tangle_stack.top = old_bottom;
        tangle_stack.bottom = above;
    } else if (c == '>') {
        Tangle* t = tangle_stack.top;
        tangle_stack.top = t->below;
        t->below = nullptr;
        tangle_stack.bottom->below = t;
        tangle_stack.bottom = t;
    }
}

void exchange_top_tangles() {
    if (tangle_stack.count < 2) return;
    Tangle* a = tangle_stack.top;
    Tangle* b = a->below;
    a->below = b->below;
    b->below = a;
    tangle_stack.top = b;
    if (tangle_stack.bottom == b) tangle_stack.bottom = a;
}

static int mark_tangle_beads(Tangle* t) {
    int n = 0;
    for (TangleBead* b = t->first_bead; b; b = b->next, n++) b->mark = 1;
    return n;
}

int mark_beads_in_tangles(Tangle* t, int n) {
    int total = 0;
    for (int k = 0; k < n; k++, t = t->below) {
        if (!t) {
            report_message("!mark_beads_in_tangles (): null TanglePtr");
            return 0;
        }
        total += mark_tangle_beads(t);
    }
    return total;
}

TangleBead* find_first_marked_bead_in_tangles(Tangle* t, int n) {
    for (int k = 0; k < n; k++, t = t->below) {
        if (!t) {
            report_message("!find_first_marked_bead_in_tangles (): null TanglePtr");
            return nullptr;
        }
        if (TangleBead* b = first_marked_bead(t)) return b;
    }
    return nullptr;
}

static TangleBead* first_marked_bead(Tangle* t) {
    for (TangleBead* b = t->first_bead; b; b = b->next)
        if (b->mark) return b;
    return nullptr;
}

static TangleBead* copy_tangle_bead(TangleBead* source, Tangle* t) {
    if (!source) {
        report_message("!Null bead.");
        return nullptr;
    }
    TangleBead* copy = add_tangle_bead(t);
    copy->position = source->position;
    source->mark = 0;
    copy->mark = 0;
    return copy;
}

int tangle_bead_count(const Tangle* t) {
    int n = 0;
    for (const TangleBead* b = t->first_bead; b; b = b->next) n++;
    return n;
}

static int end_index(const Tangle* t, const TangleBead* b) {
    for (int k = 0; k < 4; k++)
        if (t->ends[k] == b) return k;
    return -1;
}

// Copies the strand that starts at end `from` of t into d, linking copies in walk order; the
// index of the end it reaches, or -1 when it runs into a null neighbour.
static int copy_strand(const Tangle* t, Tangle* d, int from) {
    const TangleBead* previous = nullptr;
    TangleBead* bead = t->ends[from];
    TangleBead* previous_copy = d->ends[from];
    if (!bead || !previous_copy) return -1;
    for (;;) {
        TangleBead* step = other_neighbour(bead, previous);
        if (!step) {
            report_message("!Null bead.");
            return -1;
        }
        int k = end_index(t, step);
        if (k >= 0 && k != from) {
            link_tangle_beads(previous_copy, d->ends[k]);
            return k;
        }
        if (k == from) { // a strand back to its own end cannot be walked to another end
            report_message("!Null bead.");
            return -1;
        }
        TangleBead* copy = copy_tangle_bead(step, d);
        link_tangle_beads(previous_copy, copy);
        previous_copy = copy;
        previous = bead;
        bead = step;
    }
}

// Copies T's loops: each from its first marked bead, first step to neighbour B, the copies joined
// into a ring whose A slots hold the copy before and B slots the copy after. False after a walk
// that met a null neighbour.
static bool copy_loops(Tangle* t, Tangle* d) {
    std::vector<TangleBead*> ring;
    while (TangleBead* start = first_marked_bead(t)) {
        ring.clear();
        ring.push_back(copy_tangle_bead(start, d));
        const TangleBead* previous = start;
        TangleBead* bead = start->b;
        while (bead != start) {
            if (!bead) {
                report_message("!Null bead.");
                return false;
            }
            ring.push_back(copy_tangle_bead(bead, d));
            TangleBead* step = other_neighbour(bead, previous);
            previous = bead;
            bead = step;
        }
        size_t n = ring.size();
        for (size_t k = 0; k < n; k++) {
            ring[k]->a = ring[(k + n - 1) % n];
            ring[k]->b = ring[(k + 1) % n];
        }
    }
    return true;
}

// A copy that meets a null neighbour is dropped whole: the stack is left as before the call and
// the source's marks are cleared again.
void duplicate_tangle() {
    Tangle* t = tangle_stack.top;
    if (!t) {
        report_message("!No tangle to duplicate.");
        return;
    }
    mark_tangle_beads(t);
    Tangle* d = new_tangle();
    for (int k = 0; k < 4; k++) d->ends[k] = copy_tangle_bead(t->ends[k], d);
    bool ok = d->ends[kNW] && d->ends[kNE] && d->ends[kSE] && d->ends[kSW];
    if (ok) {
        int reached = copy_strand(t, d, kNW);
        ok = reached >= 0 && copy_strand(t, d, reached == kNE ? kSE : kNE) >= 0;
    }
    if (ok) ok = copy_loops(t, d);
    if (!ok) {
        pop_tangle();
        for (TangleBead* b = t->first_bead; b; b = b->next) b->mark = 0;
    }
}

void print_tangle_stack() {
    for (Tangle* t = tangle_stack.top; t; t = t->below)
        print_format("%d (%d beads) --> ", t->id, tangle_bead_count(t));
    print_text("NULL\n");
    if (tangle_stack.top)
        print_format("first_tangle = %d, last_tangle = %d\n", tangle_stack.top->id, tangle_stack.bottom->id);
}
