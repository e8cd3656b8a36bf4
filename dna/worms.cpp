// Owns the worm list: drawing worms from the normal distributions, embedding them into the knot,
// making them from the knot's components, the `worm` command and the WORM file sections.
#include "dna/worms.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/random.h"
#include "core/vec.h"
#include "core/view_requests.h"
#include "io/byte_order.h"
#include "dna/bptriad.h"
#include "io/knot_file_hooks.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

// Worms are kept in a list as segment lengths and turning angles, and the knot's beads are derived
// from that list. A worm is drawn at random, taken from the knot's components or read from a file,
// and embedding then turns a frame segment by segment to lay down its beads. Embedding rebuilds
// the whole knot from the list, so edits change the angles first and re-embed afterwards. It also
// numbers the segments by bead, and the lookups by identifier depend on those numbers.
WormParameters worm_parameters;
std::vector<std::unique_ptr<Worm>> worm_list;
int worms_present = 0;

namespace {
constexpr double kDegree = M_PI / 180.0;

Vec3 combine(double a, const Vec3& u, double b, const Vec3& v, double c, const Vec3& w) {
    return {a * u.x + b * v.x + c * w.x, a * u.y + b * v.y + c * w.y, a * u.z + b * v.z + c * w.z};
}
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 unit(const Vec3& a) {
    Vec3 out;
    normalize_vector(&out, &a);
    return out;
}

// Only the counts are reset, so the next worm embedded starts again at bead 0.
void empty_knot() {
    knot.bead_count = 0;
    knot.component_count = 0;
}

// The distributions hold degrees while segments hold radians: an angle drawn as 30 is stored as
// about 0.5236. The length is not converted.
void draw_segment_angles(WormSegment& s) {
    s.length = random_normal(worm_parameters.edge.mean, worm_parameters.edge.deviation);
    s.theta = random_normal(worm_parameters.theta.mean, worm_parameters.theta.deviation) * kDegree;
    s.phi = random_normal(worm_parameters.phi.mean, worm_parameters.phi.deviation) * kDegree;
    s.tau = random_normal(worm_parameters.tau.mean, worm_parameters.tau.deviation) * kDegree;
}

// Beads that no listed worm accounts for are gone after this, because the knot is refilled from
// worm_list alone.
void reembed_and_redisplay() {
    empty_knot();
    embed_all_worms();
    request_window_redisplay(0);
}
}  // namespace

// The rows of the turning matrix: the transpose of Rx(theta) Ry(phi) Rz(tau).
static void worm_turning_matrix(double theta, double phi, double tau, double m[3][3]) {
    // With all angles zero the matrix is the identity and the worm runs straight on. With theta 0
    // and phi 90 degrees the last row is (1, 0, 0), so w turns onto the old u. Tau is absent from
    // the last row: it spins u and v about w and so shows only in the direction of later segments.
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    const double cu = std::cos(tau), su = std::sin(tau);
    m[0][0] = cp * cu;
    m[0][1] = st * sp * cu + ct * su;
    m[0][2] = st * su - ct * sp * cu;
    m[1][0] = -cp * su;
    m[1][1] = ct * cu - st * sp * su;
    m[1][2] = ct * sp * su + st * cu;
    m[2][0] = sp;
    m[2][1] = -st * cp;
    m[2][2] = ct * cp;
}

// A count below 1 asks for a drawn number of segments. The list owns the worm, and the returned
// pointer holds until the list is cleared; null means the segments could not be allocated.
Worm* new_worm(const Vec3& start, bool embed, int count) {
    if (count < 1) {
        double drawn = random_normal(worm_parameters.number.mean, worm_parameters.number.deviation);
        // Clamp before rounding so a wild draw cannot overflow the conversion.
        if (!(drawn < kMaxWormSegments)) drawn = kMaxWormSegments;
        // A draw of -3 or 0.4 gives one segment, since a worm has at least one.
        count = drawn < 1 ? 1 : round_to_int(drawn);
    }
    if (count < 1) count = 1;
    // Only a count passed in by the caller can still exceed the limit here.
    if (count > kMaxWormSegments) count = kMaxWormSegments;
    auto worm = std::make_unique<Worm>();
    worm->start = start;
    // The worm is not yet in the list, so a failed allocation releases it and leaves the list as
    // it was.
    try {
        worm->segments.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The draws are made even when the caller goes on to overwrite lengths and angles, as the knot
    // conversion and the file reader do.
    for (WormSegment& s : worm->segments) draw_segment_angles(s);
    // Listing comes before embedding, which walks worm_list. The local pointer is empty after the
    // move, hence the fetch from the list; growth of the list does not move the worm itself.
    worm_list.push_back(std::move(worm));
    Worm* made = worm_list.back().get();
    if (embed) reembed_and_redisplay();
    worms_present = 1;
    return made;
}

// F = M F for each segment, rows of F being u, v, w; the joints follow w by the segment lengths.
static int embed_worm(Worm* worm, int number) {
    // A worm of n segments needs n + 1 beads, so 20 segments take 21. The sum is formed in 64 bits
    // and checked before it is narrowed to int.
    const long long n = static_cast<long long>(worm->segments.size());
    if (n + 1 > kMaxWormSegments || !reserve_for_construction(static_cast<int>(n + 1), 1, 0)) {
        report_format("!Failed to embed worm #%d", number);
        return 0;
    }
    // Beads are written from the current count on, and this function does not raise that count
    // itself. A return before append_component therefore leaves the worm without a component.
    const int first = knot.bead_count;
    int bead = first;
    knot.bead_positions[bead] = worm->start;
    // The first segment's angles are measured from the coordinate axes; worm_angles_from_frames
    // must start from the same frame to invert this.
    Vec3 u = {1, 0, 0}, v = {0, 1, 0}, w = {0, 0, 1};
    for (WormSegment& s : worm->segments) {
        double m[3][3];
        worm_turning_matrix(s.theta, s.phi, s.tau, m);
        // All three new axes are computed from the old frame before any is replaced; updating u
        // early would corrupt v and w.
        Vec3 nu = combine(m[0][0], u, m[0][1], v, m[0][2], w);
        Vec3 nv = combine(m[1][0], u, m[1][1], v, m[1][2], w);
        Vec3 nw = combine(m[2][0], u, m[2][1], v, m[2][2], w);
        u = nu;
        v = nv;
        w = nw;
        s.u = u;
        s.v = v;
        s.w = w;
        // Each frame is built on the one before, so a bad one would spoil the rest of the worm;
        // embedding of this worm stops here.
        if (!is_orthonormal_frame(&u, &v, &w)) {
            print_frame_check(&u, &v, &w);
            return 0;
        }
        s.start_point = knot.bead_positions[bead];
        // The identifier is the index of the segment's first bead. If the first worm has 20
        // segments they get 0 to 19, bead 20 is its free end and names no segment, and the next
        // worm starts at 21.
        s.identifier = bead;
        const Vec3& p = knot.bead_positions[bead];
        knot.bead_positions[bead + 1] = {p.x + s.length * w.x, p.y + s.length * w.y, p.z + s.length * w.z};
        bead++;
    }
    append_component(static_cast<int>(n + 1), 0);
    return 1;
}

// A worm that fails to embed does not stop the ones after it. The change is announced once, after
// the last worm.
void embed_all_worms() {
    empty_knot();
    int number = 0;
    for (auto& worm : worm_list) embed_worm(worm.get(), number++);
    knot_changed();
}

// Recovers the angles that turn the running frame (X, Y, Z) into each segment's (u, v, w). The
// turning matrix gives w = sin(phi) X + cos(phi) p with p = -sin(theta) Y + cos(theta) Z, and
// u = cos(tau) u0 + sin(tau) v0 with v0 = p x X and u0 = v0 x w. The angles are read with atan2,
// so negative phi and tau of either sign come back as they were; with w along X, theta is 0.
static void worm_angles_from_frames(Worm* worm) {
    Vec3 X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};
    for (WormSegment& s : worm->segments) {
        // This is sin(phi); what is left of w after removing its X part points along p.
        const double wx = dot(s.w, X);
        Vec3 perpendicular = {s.w.x - wx * X.x, s.w.y - wx * X.y, s.w.z - wx * X.z};
        // When w lies along X there is no perpendicular direction to measure, and choosing Z makes
        // theta come out as 0.
        Vec3 p = vector_length(&perpendicular) < 1e-12 ? Z : unit(perpendicular);
        // The atan2 yields theta plus a quarter turn, and adding three quarters completes the
        // circle. For theta 30 degrees, p is -0.5 Y + 0.866 Z, atan2 gives 120, adding 270 gives
        // 390, and the modulus returns 30.
        s.theta = floor_mod(std::atan2(dot(p, Z), dot(p, Y)) + 1.5 * M_PI, 2 * M_PI);
        s.phi = std::atan2(wx, dot(p, s.w));
        Vec3 v0 = cross(p, X);
        Vec3 u0 = cross(v0, s.w);
        // Tau is folded into one positive turn, so -30 degrees is stored as 330, which is the same
        // rotation.
        s.tau = floor_mod(std::atan2(dot(s.u, v0), dot(s.u, u0)), 2 * M_PI);
        // The next segment's angles are relative to this one, so the running frame moves on only
        // after all three have been read.
        X = s.u;
        Y = s.v;
        Z = s.w;
    }
}

// Replaces the whole list with one worm per usable component, then rebuilds the knot from those
// worms.
static void worms_from_knot() {
    if (knot.component_count < 1) {
        report_message("!No current knot or link.");
        return;
    }
    free_worms();
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        // A closed component has one edge more, from its last bead back to its first: beads 0 to 4
        // give 5 edges closed and 4 open. Embedded again, the ring becomes an open chain of 6
        // beads whose ends meet.
        const int edges = c.last_bead - c.first_bead + (c.closed ? 1 : 0);
        // A count of 0 must not reach new_worm, which would take it as a request to draw a number.
        if (edges < 1) {
            report_message("!Inappropriate number of edges in component.");
            continue;
        }
        // Embedding is held back because it would overwrite the beads and components this loop is
        // still reading.
        Worm* worm = new_worm(knot.bead_positions[c.first_bead], false, edges);
        if (!worm) {
            report_message("!Something bad happened!");
            continue;
        }
        for (int e = 0; e < edges; e++) {
            WormSegment& s = worm->segments[static_cast<size_t>(e)];
            const int from = c.first_bead + e;
            const int to = from == c.last_bead ? c.first_bead : from + 1;
            const Vec3& a = knot.bead_positions[from];
            const Vec3& b = knot.bead_positions[to];
            Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
            s.length = vector_length(&d);
            s.w = unit(d);
            // An edge fixes only w. Any perpendicular pair will do for u and v, since tau is
            // solved from the pair chosen.
            perpendicular_pair(&s.u, &s.v, &s.w);
        }
        worm_angles_from_frames(worm);
    }
    reembed_and_redisplay();
}

// The knot's beads stay; pointers to worms or segments become invalid.
void free_worms() {
    worm_list.clear();
    worms_present = 0;
}

// Returns the first match in list order. Segments not yet embedded all carry identifier 0, so the
// numbers are useful only after embedding.
WormSegment* find_worm_segment(int id) {
    for (auto& worm : worm_list)
        for (WormSegment& s : worm->segments)
            if (s.identifier == id) return &s;
    return nullptr;
}

namespace {
// Keeps the worm and the position in it, so that a caller can go on to the following segments; a
// null worm means not found.
struct SegmentRef {
    Worm* worm = nullptr;
    size_t index = 0;
};
SegmentRef find_segment_ref(int id) {
    for (auto& worm : worm_list)
        for (size_t i = 0; i < worm->segments.size(); i++)
            if (worm->segments[i].identifier == id) return {worm.get(), i};
    return {};
}

void set_angles(WormSegment& s, double a, double b, double c) {
    s.theta = a * kDegree;
    s.phi = b * kDegree;
    s.tau = c * kDegree;
}

// "set ID" prints; "set ID LAST a b c" sets a run; "set ID a b c" one segment and "set all a b c"
// the whole worm of identifier 0; any other count runs from identifier 0 up to the third word.
void worm_set_segment_angles(char argv[][kWordSize], double* doubles, int argc) {
    const int words = argc;  // "set" and the words after it
    auto number = [&](int k) { return k <= argc ? doubles[k - 1] : 0.0; };
    // Identifiers are bead indices, so a number past the int range names no segment; a LAST past
    // it bounds nothing (or everything), as the clamped conversion gives.
    auto fits = [](double v) { return v > -2147483649.0 && v < 2147483648.0; };
    const bool all = words == 5 && match_abbrev(argument_word(argv, 2, argc), "all");
    const bool typed_id = !all && (words == 2 || words == 5 || words == 6);
    if (typed_id && !fits(number(2))) {
        report_format("!No worm segment with ID `%s'.", argument_word(argv, 2, argc));
        return;
    }
    int id = typed_id ? truncate_to_int(number(2)) : 0;
    SegmentRef ref = find_segment_ref(id);
    if (!ref.worm) {
        report_format("!No worm segment with ID `%d'.", id);
        return;
    }
    std::vector<WormSegment>& segs = ref.worm->segments;
    if (words == 2) {
        const WormSegment& s = segs[ref.index];
        print_format("worm segment #%d: theta = %f, phi = %f, tau = %f\n", id, s.theta / kDegree, s.phi / kDegree,
                     s.tau / kDegree);
        return;
    }
    if (words == 5) {
        set_angles(segs[ref.index], number(3), number(4), number(5));
        if (all)
            for (size_t i = ref.index + 1; i < segs.size(); i++) set_angles(segs[i], number(3), number(4), number(5));
    } else {
        // Six words, and any other count (from identifier 0, LAST the third word).
        const int last = truncate_to_int(number(3));
        set_angles(segs[ref.index], number(4), number(5), number(6));
        for (size_t i = ref.index + 1; i < segs.size() && segs[i].identifier <= last; i++)
            set_angles(segs[i], number(4), number(5), number(6));
    }
    reembed_and_redisplay();
}

void print_worm_parameters() {
    const WormParameters& p = worm_parameters;
    print_format("number: (%.1f, %.1f), edge: (%.3f, %.3f),\n", p.number.mean, p.number.deviation, p.edge.mean,
                 p.edge.deviation);
    print_format("theta: (%.1f, %.1f), phi (%.1f, %.1f), tau (%.1f, %.1f)\n", p.theta.mean, p.theta.deviation,
                 p.phi.mean, p.phi.deviation, p.tau.mean, p.tau.deviation);
}

bool is_number(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

struct KeptWorms : KeptSection {
    std::vector<Worm> worms;
    void put_back() override {
        free_worms();
        for (const Worm& w : worms) worm_list.push_back(std::make_unique<Worm>(w));
        worms_present = worm_list.empty() ? 0 : 1;
    }
};

std::unique_ptr<KeptSection> keep_worms() {
    if (worm_list.empty()) return nullptr;
    auto kept = std::make_unique<KeptWorms>();
    for (const auto& w : worm_list) kept->worms.push_back(*w);
    return kept;
}

// A new worm or new angles are embedded as the whole knot, which a guard keeps only when its beads
// stay finite and within the bound; when it does not, the worms are put back too, so the refused
// worm does not come back with the next embedding.
template <typename Change>
void change_worms_in_range(Change change) {
    std::unique_ptr<KeptSection> kept = keep_worms();
    FiniteResultGuard guard;
    change();
    if (guard.keep_if_finite()) return;
    if (kept) kept->put_back();
    else free_worms();
}

int worm_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    const char* word = argument_word(argv, 1, argc);
    WormDistribution* pair = nullptr;
    if (argc >= 1) {
        if (match_abbrev(word, "edge") || match_abbrev(word, "length")) pair = &worm_parameters.edge;
        else if (match_abbrev(word, "number")) pair = &worm_parameters.number;
        else if (match_abbrev(word, "theta")) pair = &worm_parameters.theta;
        else if (match_abbrev(word, "phi")) pair = &worm_parameters.phi;
        else if (match_abbrev(word, "tau")) pair = &worm_parameters.tau;
    }
    if (pair) {
        pair->mean = argc >= 2 && is_number(types[1]) ? doubles[1] : 0.0;
        pair->deviation = argc >= 3 && is_number(types[2]) ? doubles[2] : 0.0;
        print_worm_parameters();
        return 1;
    }
    if (argc >= 1 && (match_abbrev(word, "squish") || match_abbrev(word, "delete"))) {
        free_worms();
        execute_command_line("delete all");
        return 1;
    }
    if (argc >= 1 && match_abbrev(word, "set")) {
        change_worms_in_range([&] { worm_set_segment_angles(argv, doubles, argc); });
        return 1;
    }
    if (argc >= 1 && match_abbrev(word, "current")) {
        worms_from_knot();
        return 1;
    }
    Vec3 start = {0, 0, 0};
    if (argc == 3 && is_number(types[0]) && is_number(types[1]) && is_number(types[2])) {
        start = {doubles[0], doubles[1], doubles[2]};
    } else if (argc != 0) {
        report_message("!Inappropriate use of `worm' command!");
        return 0;
    }
    change_worms_in_range([&] { new_worm(start, true, 0); });
    return 1;
}
}  // namespace

// Only the start, lengths and angles in radians are saved; frames, joints and identifiers come
// from embedding. For 20 segments the length word is 324, from which the reader recovers (324 - 4)
// / 16 = 20.
int write_worm_sections(FILE* f) {
    for (auto& worm : worm_list) {
        const uint64_t n = worm->segments.size();
        if (16 * n + 4 > UINT32_MAX) continue;  // cannot be framed in a length word
        std::fputs("WORM", f);
        uint32_t length = static_cast<uint32_t>(16 * n + 4), version = 0;
        write_be_u32(&length, f);
        write_be_u32(&version, f);
        write_be_vec3_f32(&worm->start, f);
        for (const WormSegment& s : worm->segments) {
            write_be_double_f32(&s.length, f);
            write_be_double_f32(&s.theta, f);
            write_be_double_f32(&s.phi, f);
            write_be_double_f32(&s.tau, f);
        }
    }
    return 1;
}

// The length word counts 16 n + 4 although 16 n + 16 bytes follow it. A length that leaves no whole
// segment, or more segments than the bytes left hold, is refused before anything is allocated.
int read_worm_section(FILE* f) {
    uint32_t length = 0, version = 0;
    if (!read_be_u32(&length, f) || !read_be_u32(&version, f)) return 0;
    if (version != 0) {
        report_message("!Illegal version code found.");
        return 0;
    }
    if (length < 20) {
        report_format("!WORM section of length %u holds no segment", length);
        return 0;
    }
    const uint64_t n = (static_cast<uint64_t>(length) - 4) / 16;
    long here = std::ftell(f);
    if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        long end = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        if (end >= here && 12 + 16 * n > static_cast<uint64_t>(end - here)) {
            report_format("!WORM section of length %u runs past the end of the file", length);
            return 0;
        }
    }
    if (n > static_cast<uint64_t>(kMaxWormSegments)) return 0;
    Worm* worm = new_worm({0, 0, 0}, false, static_cast<int>(n));
    if (!worm) return 0;
    if (!read_be_vec3_f32(&worm->start, f)) return 0;
    for (WormSegment& s : worm->segments) {
        if (!read_be_double_f32(&s.length, f) || !read_be_double_f32(&s.theta, f) ||
            !read_be_double_f32(&s.phi, f) || !read_be_double_f32(&s.tau, f))
            return 0;
        s.identifier = 0;
    }
    // A worm that cannot be drawn is left out; the file read goes on.
    bool finite = std::isfinite(worm->start.x) && std::isfinite(worm->start.y) && std::isfinite(worm->start.z);
    for (const WormSegment& s : worm->segments)
        finite = finite && std::isfinite(s.length) && std::isfinite(s.theta) && std::isfinite(s.phi) &&
                 std::isfinite(s.tau);
    if (!finite) {
        worm_list.pop_back();
        worms_present = worm_list.empty() ? 0 : 1;
        report_message("!WORM section holds numbers out of range (nan, inf or beyond the largest double), skipped");
    }
    return 1;
}

void register_dna_worm_commands() {
    register_command("worm", worm_command);
    register_bptriad_commands();
    OwnedSection section;
    section.tag = "WORM";
    section.read = read_worm_section;
    section.write = write_worm_sections;
    section.active = [] { return worms_present != 0; };
    section.reset = free_worms;
    section.keep = keep_worms;
    register_owned_section(section);
}
