// The rotors: the list in creation order, the defaults for new ones, the step term that drags or
// pulls what each rotor holds, and the rotor command with its deferred actions.
#include "dynamics/rotors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/strings.h"
#include "dynamics/forces.h"
#include "dynamics/relax_services.h"
#include "model/knot_arrays.h"

// Keeps points that travel along stored copies of bead paths and drag or pull beads of the current
// knot as they go. The command scans its words first, changing defaults at once and collecting the
// other edits in a request record, which is then carried out in a fixed order. A step walks the
// linked list from its head; an enabled rotor acts on the knot from its present point, and only
// then is its phase advanced and the point recomputed. The list owns its rotors, and a reset
// empties it through the hook that the command registers.
Rotor* first_rotor = nullptr;
static Rotor* last_rotor = nullptr;
// Set by rotor_add and cleared only by rotor_init, so it stays 1 after the last rotor is deleted
// by name. It tells rotor_init whether there is anything to undo.
int rotors_active = 0;
double rotor_scale = 0.3;

namespace {

// Copied into a rotor when it is added; later changes to the defaults leave existing rotors alone.
// The period counts steps per lap: 100 gives a frequency of 0.01, so the phase covers 0 to 1 in
// 100 steps.
struct RotorDefaults {
    double phase = 0;
    double period = 100;
    double colour[3] = {0.3, 0.5, 0.7};
    int group = 0;
};
RotorDefaults defaults;

// Indexed by the attachment code of a rotor, so the order must agree with the codes that
// set_rotor_method stores.
const char* const kAttachmentNames[] = {"none", "bead", "fbead", "lbead", "comp"};

// The name comes from strdup and the path from new[], hence the two different releases. The list
// is not touched here: a rotor still linked must go through unlink_rotor first, or its neighbours
// keep dangling pointers.
void free_rotor(Rotor* r) {
    std::free(r->name);
    delete[] r->path;
    delete r;
}

// Each conditional picks the variable to overwrite: the neighbour's link, or the list head or tail
// when there is no neighbour on that side. Removing the sole rotor therefore sets both ends to
// null.
void unlink_rotor(Rotor* r) {
    (r->previous ? r->previous->next : first_rotor) = r->next;
    (r->next ? r->next->previous : last_rotor) = r->previous;
}

void free_all_rotors() {
    for (Rotor* r = first_rotor; r;) {
        // The link is read before the rotor is freed, since r->next is gone afterwards.
        Rotor* next = r->next;
        free_rotor(r);
        r = next;
    }
    first_rotor = last_rotor = nullptr;
}

// Names are not kept unique; with duplicates the oldest rotor is the one found.
Rotor* find_rotor(const char* name) {
    for (Rotor* r = first_rotor; r; r = r->next)
        if (r->name && !std::strcmp(r->name, name)) return r;
    return nullptr;
}

uint64_t rotor_reset_hook(uint64_t value) {
    rotor_init();
    return value;
}

void rotor_add(const char* name) {
    if (knot.component_count <= 0) {
        report_message("!Nothing to use!");
        return;
    }
    // Totals what the list already holds, so that the check below sees the present load as well as
    // the addition. A refusal returns before anything is allocated or linked.
    double rotors = 0, bytes = 0;
    for (const Rotor* r = first_rotor; r; r = r->next) {
        rotors++;
        bytes += sizeof(Rotor) + r->count * sizeof(Vec3);
    }
    if (!closed_world_may_keep("rotor add", rotors, bytes, knot.component_count,
                               knot.component_count * sizeof(Rotor) + knot.bead_count * sizeof(Vec3)))
        return;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& k = knot.component_table[c];
        Rotor* r = new Rotor;
        r->flags = (k.closed ? ROTOR_CLOSED : 0) | ROTOR_ENABLED | ROTOR_ON | ROTOR_SHOWN;
        r->phase = defaults.phase;
        r->period = defaults.period;
        r->frequency = 1.0 / defaults.period;
        for (int i = 0; i < 3; i++) r->colour[i] = defaults.colour[i];
        r->group = defaults.group;
        // last_bead is inclusive, hence the + 1: beads 10 to 14 make a path of 5 points.
        r->count = k.last_bead - k.first_bead + 1;
        // The path is the rotor's own copy, so beads that move later, even under this rotor's
        // pull, do not bend it.
        r->path = new Vec3[static_cast<size_t>(r->count)];
        for (int b = 0; b < r->count; b++) r->path[b] = knot.bead_positions[k.first_bead + b];
        // One component takes the name as given; with several, the component number is appended,
        // so "r" on a knot of two components yields r0 and r1.
        std::string label = knot.component_count == 1 ? std::string(name) : std::string(name) + std::to_string(c);
        r->name = strdup(label.c_str());
        // Sets the starting point from the default phase. It needs flags, phase, count and path,
        // so it has to come after them.
        update_rotor_pos(r);
        r->previous = last_rotor;
        (last_rotor ? last_rotor->next : first_rotor) = r;
        last_rotor = r;
        rotors_active = 1;
    }
}

// The component end nearest the rotor's point: first or last bead of some component.
void rotor_grab_open(Rotor* r) {
    r->attachment = ROTOR_FIRST_BEAD;
    r->attachment_index = 0;
    // Compared with squared distances, which rank like distances without a root. If no end lies
    // closer than this limit, the first bead of component 0 set above stands. The strict
    // comparison lets the earlier candidate win a tie. The choice is made once, from the rotor's
    // point at the time of the command, and is not renewed as the rotor travels.
    double best = 1e9;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& k = knot.component_table[c];
        double d = distance_squared(&r->point, &knot.bead_positions[k.first_bead]);
        if (d < best) {
            best = d;
            r->attachment = ROTOR_FIRST_BEAD;
            r->attachment_index = c;
        }
        d = distance_squared(&r->point, &knot.bead_positions[k.last_bead]);
        if (d < best) {
            best = d;
            r->attachment = ROTOR_LAST_BEAD;
            r->attachment_index = c;
        }
    }
}

void set_rotor_method(Rotor* r, const char* method, const char* attachment, int index) {
    // Both bits are dropped first, so a rotor either pulls or moves after this, never both.
    r->flags &= ~(ROTOR_MOVE | ROTOR_PULL);
    if (match_abbrev(method, "pull"))
        r->flags |= ROTOR_PULL;
    else if (match_abbrev(method, "move"))
        r->flags |= ROTOR_MOVE;
    else {
        report_formatted_string("!Unknown method `%s'\n", method);
        return;
    }
    static const char* const kinds[] = {"bead", "fbead", "lbead", "comp"};
    for (int k = 0; k < 4; k++)
        if (match_abbrev(attachment, kinds[k])) {
            // The code is the position plus one, because 0 means unattached: "fbead" at position 1
            // gives 2, which print_rotor shows as fbead again.
            r->attachment = k + 1;
            if (index >= 0) r->attachment_index = index;
            if (index < 0) report_message("!Index cannot be negative");
            return;
        }
    if (match_abbrev(attachment, "open")) {
        rotor_grab_open(r);
        return;
    }
    report_formatted_string("!Unknown attachment `%s'\n", attachment);
}

// Takes the beads of the whole knot, across all components. The path array is reused in place,
// which is why the counts must be equal. The rotor's point follows at its next phase step.
void replace_rotor(Rotor* r) {
    if (knot.bead_count != r->count) {
        report_format("!rotor has %d beads but replacement has %d beads (must be the same)", r->count, knot.bead_count);
        return;
    }
    for (int b = 0; b < r->count; b++) r->path[b] = knot.bead_positions[b];
}

// Adds to the bead's force instead of setting it, so several rotors can pull the same bead and
// their forces sum.
void pull_bead_to(int b, const Vec3& point) {
    motion_written();
    Vec3 f;
    mechforce_vector(knot.bead_positions[b], point, f);
    Vec3& F = knot.bead_forces[b];
    F.x += f.x;
    F.y += f.y;
    F.z += f.z;
}

}  // namespace

void update_rotor_pos(Rotor* r) {
    const bool closed = r->flags & ROTOR_CLOSED;
    // A path of one point is a fixed point wherever the phase stands.
    if (r->count == 1) {
        r->point = r->path[0];
        return;
    }
    if (r->count < 1) return;
    // A closed path has as many segments as points, an open one has one fewer. With 4 points and
    // phase 0.625, closed gives x = 2.5, halfway from point 2 to point 3; open gives x = 1.875,
    // seven eighths of the way from point 1 to point 2. The error returns below leave the previous
    // point in place.
    double x = closed ? r->phase * r->count : r->phase * (r->count - 1);
    int k = static_cast<int>(std::trunc(x));
    if (closed && k >= r->count) {
        report_format("!rotor closed error: %d %d\n", k, r->count);
        return;
    }
    if (!closed && k >= r->count - 1) {
        report_format("!rotor open error: %d %d\n", k, r->count);
        return;
    }
    if (k < 0) {
        report_message("!rotor error: K less than 0");
        return;
    }
    double t = x - k;
    const Vec3& a = r->path[k];
    // The last segment of a closed path runs back to point 0: 4 points at phase 0.9 give x = 3.6,
    // which blends 0.4 of point 3 with 0.6 of point 0.
    const Vec3& b = r->path[k + 1 == r->count ? 0 : k + 1];
    r->point = Vec3{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
}

void advance_rotor(Rotor* r) {
    // A disabled rotor neither acts nor advances. One that is enabled but not on still holds its
    // beads, at a point that stands still.
    if (!(r->flags & ROTOR_ENABLED)) return;
    const bool pull = r->flags & ROTOR_PULL, move = r->flags & ROTOR_MOVE;
    switch (r->attachment) {
        case ROTOR_NONE: break;
        case ROTOR_BEAD:
        case ROTOR_FIRST_BEAD:
        case ROTOR_LAST_BEAD: {
            // Stays -1 when the index does not fit the present knot, which may have changed since
            // the command; the rotor then skips its action but still advances.
            int b = -1;
            if (r->attachment == ROTOR_BEAD) {
                if (r->attachment_index >= 0 && r->attachment_index < knot.bead_count) b = r->attachment_index;
            } else if (r->attachment_index >= 0 && r->attachment_index < knot.component_count) {
                const ComponentRecord& k = knot.component_table[r->attachment_index];
                b = r->attachment == ROTOR_FIRST_BEAD ? k.first_bead : k.last_bead;
            }
            if (b < 0) break;
            r->attached_bead = b;
            if (pull) pull_bead_to(b, r->point);
            if (move) knot.bead_positions[b] = r->point;
            break;
        }
        case ROTOR_COMPONENT: {
            if (r->attachment_index < 0 || r->attachment_index >= knot.component_count) break;
            const ComponentRecord& k = knot.component_table[r->attachment_index];
            r->attached_bead = k.first_bead;
            if (pull)
                for (int b = k.first_bead; b <= k.last_bead; b++) pull_bead_to(b, r->point);
            // Shifts the component rigidly so that the mean of its beads lands on the rotor's
            // point, keeping its shape. A mean of (1, 0, 0) and a point at (3, 0, 0) move each
            // bead by 2 in x.
            if (move) {
                Vec3 mean{0, 0, 0};
                for (int b = k.first_bead; b <= k.last_bead; b++) {
                    mean.x += knot.bead_positions[b].x;
                    mean.y += knot.bead_positions[b].y;
                    mean.z += knot.bead_positions[b].z;
                }
                const double n = k.last_bead - k.first_bead + 1;
                Vec3 shift{r->point.x - mean.x / n, r->point.y - mean.y / n, r->point.z - mean.z / n};
                for (int b = k.first_bead; b <= k.last_bead; b++) {
                    knot.bead_positions[b].x += shift.x;
                    knot.bead_positions[b].y += shift.y;
                    knot.bead_positions[b].z += shift.z;
                }
            }
            break;
        }
        default:
            // A kind no command can make: this rotor lets go, the knot stays.
            report_formatted_string("!rotor `%s' has an impossible attachment and lets go", r->name ? r->name : "");
            // Clearing the attachment makes later steps take the ROTOR_NONE case, so the message
            // is not repeated every step.
            r->attachment = ROTOR_NONE;
            r->flags &= ~(ROTOR_MOVE | ROTOR_PULL);
            break;
    }
    if (r->flags & ROTOR_ON) {
        double step = r->flags & ROTOR_REVERSE ? -r->frequency : r->frequency;
        double p = r->phase + step;
        // Wraps in both directions: 0.995 + 0.01 becomes 0.005, and 0.005 - 0.01 becomes 0.995.
        p -= std::floor(p);  // the remainder with the sign of 1.0
        if (p < 0) {
            report_message("!rotor phase zero");
            p = 0;
        }
        // A tiny negative sum can round to exactly 1.0 after the wrap, and update_rotor_pos
        // rejects that phase because it lies past the last segment.
        if (p >= 1.0) p = 0;
        r->phase = p;
        update_rotor_pos(r);
    }
}

// Runs in creation order, and moves take effect at once: a later rotor sees beads where an earlier
// one put them, and the last to move a bead decides its place.
void apply_rotor_forces() {
    for (Rotor* r = first_rotor; r; r = r->next) advance_rotor(r);
}

// Prints the rotor's list line.
static void print_rotor(const Rotor* r) {
    print_format("%s: period %.2f phase %.2f %f colour %.2f %.2f %.2f group %d ", r->name ? r->name : "", r->period,
                 r->phase, r->frequency, r->colour[0], r->colour[1], r->colour[2], r->group);
    print_text(r->flags & ROTOR_ENABLED ? "enabled " : "disabled ");
    print_text(r->flags & ROTOR_ON ? "on " : "off ");
    print_text(r->flags & ROTOR_SHOWN ? "show " : "noshow ");
    if (r->flags & (ROTOR_MOVE | ROTOR_PULL)) {
        if (r->flags & ROTOR_PULL) print_text("pull ");
        if (r->flags & ROTOR_MOVE) print_text("move ");
        // Codes outside the name table print as "none" instead of reading past its end.
        int kind = r->attachment >= 0 && r->attachment <= 4 ? r->attachment : 0;
        print_format("%s %d ", kAttachmentNames[kind], r->attachment_index);
    }
    print_text("\n");
}

void rotor_init() {
    // With no rotor added since the last init, this returns early and the defaults and scale keep
    // their values.
    if (!rotors_active) return;
    free_all_rotors();
    rotors_active = 0;
    defaults = RotorDefaults{};
    rotor_scale = 0.3;
}

namespace {

// One pair of flag words (enable/disable ...): the last name given, and whether the setting word
// and the clearing word were seen; the clearing word wins.
struct FlagRequest {
    // One name serves both words: "enable a disable b" ends as a clear for b, and a is left as it
    // was.
    std::string name;
    bool set_seen = false, clear_seen = false;
    bool given() const { return set_seen || clear_seen; }
    bool value() const { return set_seen && !clear_seen; }
};

// Filled during the scan and carried out by run_deferred. The change factors start as the
// identity, 1 and 0.
struct RotorRequests {
    std::string replace, remove, add, let;
    bool method_given = false;
    std::string method, attachment;
    int index = 0;
    FlagRequest enable, on, show, reverse;
    bool change_given = false;
    std::string change_name;
    double change_a = 1, change_b = 0;
};

// The rotor a name gives, or every rotor for "all"; reports a name no rotor has.
template <class Fn>
void for_named_rotors(const std::string& name, bool all_allowed, Fn fn) {
    if (all_allowed && name == "all") {
        // Reads r->next after fn returns, so fn must not free the rotor when "all" is allowed.
        for (Rotor* r = first_rotor; r; r = r->next) fn(r);
        return;
    }
    Rotor* r = find_rotor(name.c_str());
    if (!r) {
        report_formatted_string("!No rotor with name `%s'", name.c_str());
        return;
    }
    fn(r);
}

void apply_flag(const FlagRequest& request, int flag) {
    if (!request.given()) return;
    bool value = request.value();
    for_named_rotors(request.name, true, [&](Rotor* r) {
        if (value)
            r->flags |= flag;
        else
            r->flags &= ~flag;
    });
    params.dirty = 1;
}

// The order here is fixed, whatever the order of the words: deleting comes before adding, so one
// command can drop a name and reuse it, and the method and flags come after adding, so they can
// reach a new rotor.
void run_deferred(const RotorRequests& q) {
    if (!q.replace.empty()) for_named_rotors(q.replace, false, replace_rotor);
    // Passing false makes "all" an ordinary name here, which keeps the freeing callback out of the
    // list walk.
    if (!q.remove.empty())
        for_named_rotors(q.remove, false, [](Rotor* r) {
            unlink_rotor(r);
            free_rotor(r);
        });
    if (!q.add.empty()) rotor_add(q.add.c_str());
    if (q.method_given) {
        std::string target = q.let.empty() ? std::string("all") : q.let;
        for_named_rotors(target, true, [&](Rotor* r) {
            set_rotor_method(r, q.method.c_str(), q.attachment.c_str(), q.index);
        });
    }
    apply_flag(q.enable, ROTOR_ENABLED);
    apply_flag(q.on, ROTOR_ON);
    apply_flag(q.show, ROTOR_SHOWN);
    apply_flag(q.reverse, ROTOR_REVERSE);
    // Changes the frequency only; the period stays as it was. Factors 2 and 0 take 0.01 to 0.02,
    // so a lap lasts 50 steps while the list still shows a period of 100.
    if (q.change_given)
        for_named_rotors(q.change_name, false, [&](Rotor* r) { r->frequency = q.change_a * r->frequency + q.change_b; });
}

int rotor_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    register_reset_hook(rotor_reset_hook, "rotors");
    RotorRequests q;
    // Word k (1-based) and its values; `need` more words must follow it.
    auto have = [&](int k, int need) { return k + need <= argc; };
    struct Pair {
        const char *set, *clear;
        FlagRequest RotorRequests::*field;
    };
    static const Pair pairs[] = {{"enable", "disable", &RotorRequests::enable},
                                 {"on", "off", &RotorRequests::on},
                                 {"show", "noshow", &RotorRequests::show},
                                 {"reverse", "forward", &RotorRequests::reverse}};
    // Init, list and the defaults take effect during this scan, the rest after it. So "add r
    // period 50" gives r a frequency of 0.02 although period comes later, and "add r list" prints
    // the list without r. A missing parameter returns before the deferred part, dropping the
    // requests but not the defaults already set.
    for (int k = 1; k <= argc; k++) {
        const char* w = argv[k];
        bool handled = false;
        for (const Pair& p : pairs) {
            bool set = match_abbrev(w, p.set), clear = !set && match_abbrev(w, p.clear);
            if (!set && !clear) continue;
            handled = true;
            if (!have(k, 1)) {
                report_message("!Missing parameter");
                return 1;
            }
            FlagRequest& f = q.*(p.field);
            (set ? f.set_seen : f.clear_seen) = true;
            f.name = argv[++k];
            break;
        }
        if (handled) continue;
        if (match_abbrev(w, "init")) {
            rotor_init();
        } else if (match_abbrev(w, "list")) {
            for (Rotor* r = first_rotor; r; r = r->next) print_rotor(r);
        } else if (match_abbrev(w, "add") || match_abbrev(w, "let") || match_abbrev(w, "delete") ||
                   match_abbrev(w, "replace")) {
            if (!have(k, 1)) {
                report_message("!Missing parameter");
                return 1;
            }
            std::string name = argv[k + 1];
            if (match_abbrev(w, "add")) {
                q.add = name;
                // Also names the new rotor as the target of a move or pull in the same command;
                // without add or let, the method goes to every rotor.
                q.let = name;
            } else if (match_abbrev(w, "let")) {
                q.let = name;
            } else if (match_abbrev(w, "delete")) {
                q.remove = name;
            } else {
                q.replace = name;
            }
            k++;
        } else if (match_abbrev(w, "change")) {
            if (!have(k, 3)) {
                report_message("!Missing parameters");
                return 1;
            }
            q.change_given = true;
            q.change_name = argv[k + 1];
            // The number arrays run one index behind argv: the value of word k + 2 is at doubles[k
            // + 1]. For "change r 2 0.5" with k = 1, the name is argv[2] and the factors are
            // doubles[2] and doubles[3].
            q.change_a = doubles[k + 1];
            q.change_b = doubles[k + 2];
            k += 3;
        } else if (match_abbrev(w, "move") || match_abbrev(w, "pull")) {
            if (!have(k, 2)) {
                report_message("!Missing parameters");
                return 1;
            }
            q.method_given = true;
            q.method = w;
            q.attachment = argv[k + 1];
            q.index = ints[k + 1];
            k += 2;
        } else if (match_abbrev(w, "phase") || match_abbrev(w, "group") || match_abbrev(w, "period") ||
                   match_abbrev(w, "scale") || match_abbrev(w, "colour") || match_abbrev(w, "color")) {
            if (!have(k, 1)) {
                report_message("!Missing parameter");
                return 1;
            }
            double x = doubles[k];
            if (match_abbrev(w, "phase")) {
                defaults.phase = x;
            } else if (match_abbrev(w, "group")) {
                defaults.group = ints[k];
            } else if (match_abbrev(w, "period")) {
                // rotor_add divides by the period, so zero is replaced before it can reach the
                // defaults.
                if (x == 0) {
                    report_message("!Can't have period of 0, setting period to default");
                    x = 100;
                }
                defaults.period = x;
            } else if (match_abbrev(w, "scale")) {
                rotor_scale = x;
            } else if (relax_services.colour_spec_to_rgb) {
                relax_services.colour_spec_to_rgb(argv[k + 1], defaults.colour);
            } else {
                report_message("!colour specifications are not available in this build");
            }
            k++;
        } else {
            report_formatted_string("!Unknown option `%s'\n", w);
        }
    }
    run_deferred(q);
    return 1;
}

}  // namespace

void register_rotor_commands() { register_command("rotor", rotor_command, kOpenInClosedWorld); }
