// Owns the installed tangle templates, their loading from the polyhedron files and the placement
// of tangles into their holders; the copy into the knot is the calculator's.
#include "tangles/tangle_templates.h"

#include <cmath>
#include <cstring>
#include <list>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "invariants/conway_notation.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "tangles/placed_tangles.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_command.h"
#include "tangles/tangle_operations.h"

// A std::list keeps each record in place when another is added: overwriting reuses the slot.
static std::list<TangleTemplate> tangle_templates;
// Both view values describe holder 0 in placed (scaled) coordinates. They are set near the end of
// put_tangles_in_template, so a placement that returns early leaves the earlier values standing.
double template_view_radius = 0.0;
Vec3 template_view_centre{0, 0, 0};

// The test for a zero character comes first because strchr also finds the terminating zero and
// would report it as reserved.
static int is_reserved_tangle_operator(char c) {
    return c && std::strchr("e><#*rxy@_0i?co!~zZ+-.,ND", c) ? 1 : 0;
}

// Null means the character is free: install_tangle_template then appends a record instead of
// overwriting one, and find_tangle_template may go on to load a file.
static TangleTemplate* installed(char c) {
    for (TangleTemplate& t : tangle_templates)
        if (t.character == c) return &t;
    return nullptr;
}

// The pointers refer to the live records, so a later install under the same character changes what
// they show.
const std::vector<const TangleTemplate*> installed_tangle_templates() {
    std::vector<const TangleTemplate*> list;
    for (const TangleTemplate& t : tangle_templates) list.push_back(&t);
    return list;
}

// Takes a snapshot of the current knot and its holders under one command character. The checks
// that can refuse come before any record is touched, so a refused install leaves the templates as
// they were.
void install_tangle_template(const char* name) {
    if (tangle_holder_count < 1) {
        report_message("!need at least one tangle holder");
        return;
    }
    if (knot.component_count < 2) {
        report_formatted_int("!too few components (%d) to install as tangle template", knot.component_count);
        return;
    }
    // put_tangles_in_template uses these indices on its scratch table without checking them again,
    // so a bad one has to be stopped here.
    for (int i = 0; i < tangle_holder_count; i++)
        for (int b : tangle_holders[i].beads)
            if (b < 0 || b >= knot.bead_count) {
                report_format("!bad value of %d for bead index in tangle holder %d", b, i);
                return;
            }
    // Only the first character of the name counts. A null or empty name, a reserved operator and a
    // polyhedron letter whose holder count does not match all end up as 't'.
    char c = name && name[0] ? name[0] : 't';
    if (is_reserved_tangle_operator(c)) {
        print_format("`%c' is a reserved tangle command\n", c);
        c = 't';
    } else if (c >= 'a' && c <= 'k') {
        int vertices = polyhedron_by_letter(nullptr, c);
        if (vertices > 0 && vertices != tangle_holder_count) {
            print_format("command `%c' expects %d tangle holders, current link has %d\n", c, vertices,
                         tangle_holder_count);
            c = 't';
        }
    }
    TangleTemplate* t = installed(c);
    // An existing record is reset to a blank one first, because the component lists below are
    // filled with push_back and would otherwise grow behind the old entries.
    if (t) {
        if (params.verbose) print_text("overwriting previous template...\n");
        *t = TangleTemplate{};
    } else {
        tangle_templates.emplace_back();
        t = &tangle_templates.back();
    }
    t->character = c;
    t->holders.assign(tangle_holders, tangle_holders + tangle_holder_count);
    t->positions.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    // The first and last bead indices are both inclusive and index the positions copied above.
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& r = knot.component_table[k];
        t->first.push_back(r.first_bead);
        t->last.push_back(r.last_bead);
        t->closed.push_back(r.closed ? 1 : 0);
    }
    t->scratch.assign(static_cast<size_t>(knot.bead_count), nullptr);
    execute_command_line("name init");
    execute_command_line("meta -init");
    if (params.verbose)
        print_format("current link installed as tangle template with tangle calculator command `%c'\n", c);
}

// The file of a polyhedron letter: its printed name (6** for b), "tpoly", the suffix and ".k",
// each '*' written as 's' (6sstpoly.k).
static TangleTemplate* load_tangle_template_file(char c) {
    char printed[64] = "";
    int vertices = polyhedron_by_letter(printed, c);
    if (vertices <= 0) return nullptr;
    std::string file = std::string(printed) + "tpoly" + template_name_suffix + ".k";
    for (char& ch : file)
        if (ch == '*') ch = 's';
    // A template not yet installed is read from a file, which the closed world opens none of.
    if (in_closed_world()) {
        report_formatted_string("!closed world: reading the template `%s' is not allowed here", file.c_str());
        return nullptr;
    }
    save_undo_state(); // the load replaces the user's knot
    tangle_holder_count = 0;
    if (!load_knot_file(file.c_str(), " ", 1)) return nullptr;
    if (tangle_holder_count != vertices) {
        report_format("!file `%s' loaded, but has wrong number of tangle holders (has %d, expecting %d)",
                      file.c_str(), tangle_holder_count, vertices);
        tangle_holder_count = 0;
        return nullptr;
    }
    size_t before = tangle_templates.size();
    TangleTemplate* already = installed(c);
    install_tangle_template(std::string(1, c).c_str());
    tangle_holder_count = 0;
    if (!already && tangle_templates.size() == before) return nullptr; // refused
    return &tangle_templates.back();
}

// With load non-zero a missing template is read from its file, which replaces the current knot and
// clears the holder count. Callers that only want to look pass 0.
TangleTemplate* find_tangle_template(int load, char c) {
    if (TangleTemplate* t = installed(c)) return t;
    return load ? load_tangle_template_file(c) : nullptr;
}

// Tangle i (from the top) goes into holder i. Each tangle keeps its size; the template is scaled
// by the largest ratio (d + 0.2 s + close) / radius, d the tangle's half-diagonal, so the largest
// tangle just fits its holder. A tangle bead (x, y, z) lands at scale·centre + x u + y v + z w.
void put_tangles_in_template(TangleTemplate& T) {
    const int k = static_cast<int>(T.holders.size());
    // All the tangles are collected before any is changed, so a stack with fewer than k tangles is
    // left untouched.
    std::vector<Tangle*> tangles(static_cast<size_t>(k), nullptr);
    Tangle* t = tangle_stack.top;
    for (int i = 0; i < k; i++, t = t ? t->below : nullptr) {
        if (!t) {
            report_message("!put_tangles_in_template (): null TanglePtr");
            return;
        }
        tangles[static_cast<size_t>(i)] = t;
    }
    double scale = 0.0;
    for (int i = 0; i < k; i++) {
        Tangle* ti = tangles[static_cast<size_t>(i)];
        square_tangle_ends(ti); // the links to the holder beads leave from the box's corners
        Vec3 min, max;
        // Measured after the ends are squared, so that beads added on the way to the corners count
        // in the box.
        centre_tangle(ti, &min, &max);
        double d = std::sqrt(max.x * max.x + max.y * max.y);
        double radius = T.holders[static_cast<size_t>(i)].radius;
        // For example d = 1.0, spacing 0.6, close 0.1 and radius 0.5 give (1.0 + 0.12 + 0.1) / 0.5
        // = 2.44. A holder without a positive radius gets 0 and so has no say in the scale.
        ti->template_ratio = radius > 0 ? (d + 0.2 * tangle_layout.spacing + params.close) / radius : 0.0;
        if (ti->template_ratio > scale) scale = ti->template_ratio;
    }
    for (int i = 0; i < k; i++) {
        const TangleHolder& h = T.holders[static_cast<size_t>(i)];
        for (TangleBead* b = tangles[static_cast<size_t>(i)]->first_bead; b; b = b->next) {
            // A copy, since each new component needs all three old ones. Only the holder centre is
            // multiplied by the scale.
            const Vec3 p = b->position;
            b->position = {scale * h.centre.x + p.x * h.u.x + p.y * h.v.x + p.z * h.w.x,
                           scale * h.centre.y + p.x * h.u.y + p.y * h.v.y + p.z * h.w.y,
                           scale * h.centre.z + p.x * h.u.z + p.y * h.v.z + p.z * h.w.z};
            b->placed_index = i + 1;
        }
    }
    if (k == 0) return;
    // The template's own beads join the top tangle's list only now. Added before the loop above,
    // they would be moved by holder 0's map and marked as placed in it.
    Tangle* top = tangles[0];
    // Entry j will point to the new bead for template position j. The top tangle owns these beads;
    // the table only borrows them.
    T.scratch.assign(T.positions.size(), nullptr);
    for (size_t j = 0; j < T.positions.size(); j++) {
        TangleBead* b = add_tangle_bead(top);
        mult_vector(&b->position, &T.positions[j], scale);
        T.scratch[j] = b;
    }
    const int beads = static_cast<int>(T.scratch.size());
    // Rebuilds each component as a chain in index order: first 0 and last 3 give the links 0-1,
    // 1-2, 2-3, and 0-3 as well if it is closed.
    for (size_t c = 0; c < T.first.size(); c++) {
        int first = T.first[c], last = T.last[c];
        if (first < 0 || last >= beads) continue;
        for (int j = first; j < last; j++)
            link_tangle_beads(T.scratch[static_cast<size_t>(j)], T.scratch[static_cast<size_t>(j + 1)]);
        if (T.closed[c]) link_tangle_beads(T.scratch[static_cast<size_t>(first)], T.scratch[static_cast<size_t>(last)]);
    }
    // Each tangle end meets the holder bead of the same corner: NE b0, NW b1, SW b2, SE b3.
    for (int i = 0; i < k; i++) {
        // These links cross from one tangle's bead list to another's, so from here on the k
        // tangles form one structure and can't be popped singly without leaving pointers to freed
        // beads. A holder bead needs a free neighbour slot, as the end of an open component has;
        // otherwise link_tangle_beads only raises tangle_link_error and the join is not made.
        Tangle* ti = tangles[static_cast<size_t>(i)];
        const int* hb = T.holders[static_cast<size_t>(i)].beads;
        link_tangle_beads(ti->ends[kNW], T.scratch[static_cast<size_t>(hb[1])]);
        link_tangle_beads(ti->ends[kNE], T.scratch[static_cast<size_t>(hb[0])]);
        link_tangle_beads(ti->ends[kSE], T.scratch[static_cast<size_t>(hb[3])]);
        link_tangle_beads(ti->ends[kSW], T.scratch[static_cast<size_t>(hb[2])]);
    }
    template_view_radius = scale * T.holders[0].radius;
    mult_vector(&template_view_centre, &T.holders[0].centre, scale);
    placed_tangles.assign(static_cast<size_t>(k), PlacedTangle{});
    for (int i = 0; i < k; i++) {
        const TangleHolder& h = T.holders[static_cast<size_t>(i)];
        PlacedTangle& r = placed_tangles[static_cast<size_t>(i)];
        // Undoes the division made for the ratio, giving the tangle's own padded half-diagonal:
        // 0.5 * 2.44 = 1.22 in the example above.
        r.radius = h.radius * tangles[static_cast<size_t>(i)]->template_ratio;
        r.centre = h.centre;
        r.u = h.u;
        r.v = h.v;
        r.w = h.w;
    }
}

// Works on an installed 's' only and never loads one. The mass is written into the stored
// template, so it lasts until the next call or a reinstall.
void check_s_template(bool mass_box) {
    TangleTemplate* t = find_tangle_template(0, 's');
    if (!t) {
        report_message("!tangle template `s' not installed");
        return;
    }
    if (t->holders.size() != 2) {
        report_formatted_int("!tangle template has wrong number (%d) of tangle holders",
                             static_cast<int>(t->holders.size()));
        return;
    }
    t->holders[0].mass = mass_box ? 0.0 : 1.0;
}

// The calculator's view of the templates.
static int template_holder_count(int c) {
    TangleTemplate* t = find_tangle_template(0, static_cast<char>(c));
    // -1 tells a template that is not installed from one with a holder count.
    return t ? static_cast<int>(t->holders.size()) : -1;
}
static bool template_load_file(int c) { return load_tangle_template_file(static_cast<char>(c)) != nullptr; }
// Does nothing when the template is not installed; loading is a separate hook.
static void template_place(int c) {
    if (TangleTemplate* t = find_tangle_template(0, static_cast<char>(c))) put_tangles_in_template(*t);
}
static int template_count() { return static_cast<int>(tangle_templates.size()); }
// Index runs from 0 to template_count() - 1 in order of first installation, as overwriting keeps a
// record's place. The outputs are left alone when the result is false.
static bool template_entry(int index, char* c, int* holders) {
    int k = 0;
    for (const TangleTemplate& t : tangle_templates)
        if (k++ == index) {
            *c = t.character;
            *holders = static_cast<int>(t.holders.size());
            return true;
        }
    return false;
}

// template auto: the diagram flattened and refined, cut at its crossings (which records the cut
// points), and a holder made at each point.
static int template_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc >= 1 && !std::strcmp(argv[1], "auto")) {
        params.panic = 0;
        // The order matters: the diagram keeps a hundredth of its height while it is cut at the
        // crossings and loses the rest only afterwards, and the holders come after the cut because
        // they are made at the points it records.
        execute_command_line("scale 1 1 0.01");
        execute_formatted_command("refine %d", 8);
        execute_formatted_command("cut xings %f", 1.0);
        execute_command_line("scale 1 1 0");
        execute_command_line("refine equilateral");
        execute_command_line("tholder auto");
        execute_command_line("show +tholders");
    }
    return 1;
}

// The calculator reaches the templates through these hooks, so this has to run before it can
// count, load or place any.
void register_template_command() {
    register_command("template", template_command);
    TangleTemplateHooks hooks;
    hooks.holder_count = template_holder_count;
    hooks.load_file = template_load_file;
    hooks.place = template_place;
    hooks.count = template_count;
    hooks.entry = template_entry;
    install_tangle_template_hooks(hooks);
}
