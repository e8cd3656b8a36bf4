// Owns the base-pair triads and the base sequences: the dna/bptriad command, the frames set one by
// one, alike or propagated along the chain, the sequences, their labels and speech, and the TRIA and
// ATGC sections. Drawing and text objects are reached only through bptriad_hooks.
#include "dna/bptriad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/files.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/platform/speech.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dna/dna_services.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "model/knot_arrays.h"

// Keeps one frame per bead and one letter string per component in the global `bptriad`, and
// changes them from two sides: typed commands and the sections of a knot file. bptriad_command
// sizes the tables to the knot's capacities, finds the keyword and hands the words to a static
// function; those functions index the tables by bead or component and rely on that sizing. The
// section readers size the tables themselves and append to what earlier sections left, so the
// counts must be reset before a new knot is read. The keep functions copy the state before a load,
// and the copies can put it back.
BptriadState bptriad;
BptriadHooks bptriad_hooks;

static const char* const kVoiceNames[kVoiceCount] = {"Pipe Organ", "Good News", "Bad News", "Cellos", "Bells"};

// Resets just the atom shape and the scale; the tables, counts, draw mode, voice and list names
// stay as they are.
void reset_bptriad_defaults() {
    bptriad.atom_shape = 0;
    bptriad.scale = 5.0 / 17.0;
}

namespace {
constexpr double kDeg = M_PI / 180.0;
constexpr char kLetters[] = "ATGC";

void mark_dirty() { params.dirty = 1; }
void redisplay() {
    if (bptriad_hooks.redisplay) bptriad_hooks.redisplay();
}

// The bead range is inclusive at both ends: beads 4 to 9 give 9 - 4 + 1 = 6, and a component whose
// last bead is one below its first gives 0.
int component_beads(int c) {
    const ComponentRecord& r = knot.component_table[c];
    return r.last_bead - r.first_bead + 1;
}

// u = unit(w x h), v = w x u, with h the x axis only when w lies within about 1.3 degrees of z.
void frame_from_axis(Vec3* u, Vec3* v, const Vec3* w) { perpendicular_pair_z(u, v, w); }

void identity_frame(BasePairTriad* t) {
    t->u = {1, 0, 0};
    t->v = {0, 1, 0};
    t->w = {0, 0, 1};
    std::printf("u [0] is %f\n", t->u.x);
}
}  // namespace

// Must run before anything indexes the tables, since it ties their sizes to the knot's capacities.
// The stored capacities start at -1, which differs even from a capacity of 0, so the first call
// builds both tables. A changed capacity replaces the table with blank entries and copies nothing
// over; whoever needs the old contents has to hold a copy, as the keep functions do.
void refresh_bptriad_tables() {
    if (bptriad.triad_capacity != knot.bead_capacity) {
        bptriad.triads.assign(knot.bead_capacity > 0 ? knot.bead_capacity : 0, BasePairTriad());
        bptriad.triad_capacity = knot.bead_capacity;
        if (bptriad.triad_count > knot.bead_capacity) bptriad.triad_count = 0;
    }
    if (bptriad.sequence_capacity != knot.component_capacity) {
        for (size_t i = 0; i < bptriad.sequences.size(); i++)
            if (!bptriad.sequences[i].empty()) std::printf("freeing %d\n", static_cast<int>(i));
        bptriad.sequences.assign(knot.component_capacity > 0 ? knot.component_capacity : 0, std::string());
        bptriad.sequence_capacity = knot.component_capacity;
        bptriad.sequence_count = 0;
    }
}

// The count alone decides which triads are valid, so the array keeps its storage and its old
// values.
void clear_bptriads() { bptriad.triad_count = 0; }

// The slots are emptied but not removed: the table must keep one slot per component of capacity,
// or sequence_capacity would no longer describe it.
void clear_base_sequences() {
    for (std::string& s : bptriad.sequences) s.clear();
    bptriad.sequence_count = 0;
}

// Shows or replaces one triad; n counts the words after the keyword, index included, so 1 prints
// and 7 sets. The first vector fixes u, the second only the plane of u and v. With a = (2,0,0) and
// b = (1,3,0), u is (1,0,0), u x b is (0,0,3), so w is (0,0,1) and v = w x u is (0,1,0).
static int set_bptriad(int index, int n, const double* values) {
    if (index < 0 || index >= bptriad.triad_count) {
        report_formatted_int("!absurd value of %d for index", index);
        return 0;
    }
    BasePairTriad& t = bptriad.triads[index];
    if (n == 1) {
        print_labelled_vector("u = (", &t.u);
        print_labelled_vector("), v = (", &t.v);
        print_labelled_vector("), w = (", &t.w);
        print_text(")\n");
        return 1;
    }
    if (n != 7) {
        report_message("!usage: bptriad set INDEX x1 y1 z1 x2 y2 z2");
        return 0;
    }
    Vec3 a = {values[0], values[1], values[2]}, b = {values[3], values[4], values[5]}, axb;
    cross_product(&axb, &a, &b);
    // Tested before anything is written, so a refused pair leaves the triad as it was. Parallel
    // vectors span no plane and would give w no direction.
    if (vector_length(&axb) < 1e-5) {
        report_message("!vectors are either (anti-)parallel or one is null!");
        return 0;
    }
    Vec3 uxb;
    unit_vector(&t.u, &a);
    cross_product(&uxb, &t.u, &b);
    unit_vector(&t.w, &uxb);
    cross_product(&t.v, &t.w, &t.u);
    mark_dirty();
    return 1;
}

// Gives the beads one shared frame with w along (x, y, z). A null direction, or a number of words
// other than three, selects the identity frame instead.
static void set_world_triads(int n, double x, double y, double z) {
    BasePairTriad frame;
    Vec3 d = {x, y, z};
    if (n == 3 && vector_length(&d) > 0) {
        unit_vector(&frame.w, &d);
        perpendicular_pair(&frame.u, &frame.v, &frame.w);
    } else {
        identity_frame(&frame);
    }
    for (int i = 0; i < knot.bead_count; i++) {
        // The shared frame is copied whole, so the bead's own base type is put into it first;
        // otherwise the copy would wipe out the sequence held in the triads.
        frame.base_type = bptriad.triads[i].base_type;
        bptriad.triads[i] = frame;
    }
    bptriad.triad_count = knot.bead_count;
    mark_dirty();
}

// Parallel transport along the polygon: each frame's u is the previous v crossed with the new
// tangent t, so the frame turns only as much as the chain bends; a non-zero angle then turns u and v
// about w by it at every bead, so the twist accumulates along the chain.
static void set_standard_triads(double angle_degrees) {
    // The angle is given in degrees and turned to radians here. On a straight chain with 36
    // degrees, the first bead is not turned, the next is turned by 36, and the eleventh has come
    // round by 360.
    const double angle = angle_degrees * kDeg;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // A component without beads has no first triad to start from; its first_bead may even
        // belong to another component.
        if (r.last_bead < r.first_bead) continue;
        const Vec3* p = knot.bead_positions;
        BasePairTriad& first = bptriad.triads[r.first_bead];
        Vec3 d;
        // The first bead looks along its outgoing edge. A single bead has no edge, and reading the
        // next position would take a point from outside the component, so it gets the z axis.
        if (r.last_bead > r.first_bead) subtract_vectors(&d, &p[r.first_bead + 1], &p[r.first_bead]);
        else set_vector(&d, 0, 0, 1);
        // A start value, so that w is still a usable axis if unit_vector leaves its target
        // untouched for two coincident beads.
        first.w = {0, 0, 1};
        unit_vector(&first.w, &d);
        frame_from_axis(&first.u, &first.v, &first.w);
        for (int k = r.first_bead + 1; k <= r.last_bead; k++) {
            BasePairTriad& t = bptriad.triads[k];
            Vec3 tangent, x;
            // The last bead has no outgoing edge within the component and takes its incoming one,
            // so it shares the tangent of the bead before it.
            if (k < r.last_bead) subtract_vectors(&d, &p[k + 1], &p[k]);
            else subtract_vectors(&d, &p[k], &p[k - 1]);
            // The previous bead's w and, below, its u serve as fallbacks: where an edge or cross
            // product has no direction and unit_vector writes nothing, the frame carries on
            // unchanged instead of holding stale values.
            tangent = bptriad.triads[k - 1].w;
            unit_vector(&tangent, &d);
            // Order matters in this product. On a straight chain along z with v = y, y x z = x
            // gives back the old u, and tangent x u = z x x = y the old v; swapped operands would
            // flip the frame at each bead.
            cross_product(&x, &bptriad.triads[k - 1].v, &tangent);
            t.u = bptriad.triads[k - 1].u;
            unit_vector(&t.u, &x);
            cross_product(&t.v, &tangent, &t.u);
            cross_product(&t.w, &t.u, &t.v);
            // The turned u and v are stored in the triad and so feed the next bead, which is what
            // makes the twist add up. w is not copied back, since the turn is about w itself.
            if (angle != 0) {
                Vec3 frame[3] = {t.u, t.v, t.w};
                rotate_frame(frame, angle);
                t.u = frame[0];
                t.v = frame[1];
            }
        }
    }
    bptriad.triad_count = knot.bead_count;
    mark_dirty();
}

// Gives each bead a base, either at random together with a random frame, or from a word repeated
// along the whole knot. The letters go to the component's string and the matching code 0 to 3 to
// the triad's base_type, so both must be written together.
static int set_base_sequence(bool random, const char* word) {
    std::string digits = word ? word : "";
    if (!random) {
        if (digits.empty()) {
            report_message("!specify a word");
            // Refused here because the word's length is the divisor of the remainder taken further
            // down.
            return 0;
        }
        // A sequence holds only the four bases: any other character is refused here, so no
        // stored sequence ever carries text a label could misread.
        for (char& ch : digits) {
            switch (ch) {
                case 'A': case 'a': case '0': ch = 0; break;
                case 'T': case 't': case '1': ch = 1; break;
                case 'G': case 'g': case '2': ch = 2; break;
                case 'C': case 'c': case '3': ch = 3; break;
                default: report_formatted_string("!not a base sequence: `%s'", word); return 0;
            }
        }
    }
    bptriad.triad_count = knot.bead_count;
    // The position in the word runs on across components and does not start again at each one.
    // With the word ATG and components of 4 and 3 beads, the first gets ATGA; the second starts at
    // i = 4, 4 % 3 = 1, and gets TGA.
    int i = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        std::string letters;
        for (int b = r.first_bead; b <= r.last_bead; b++, i++) {
            int d;
            if (random) {
                d = rand_integer(0, 4);
                // Keeps the index on the four letters whether or not the upper bound is drawn:
                // kLetters[4] is the terminating zero.
                if (d > 3) d = 3;
                BasePairTriad& t = bptriad.triads[b];
                random_frame(&t.u, &t.v, &t.w);
            } else {
                d = digits[static_cast<size_t>(i) % digits.size()];
            }
            letters.push_back(kLetters[d]);
            bptriad.triads[b].base_type = d;
        }
        bptriad.sequences[c] = letters;
        // The echo is limited to components of at most 199 beads; longer sequences are stored
        // without being printed.
        if (component_beads(c) <= 199) print_format("#%d: %s\n", c, letters.c_str());
    }
    bptriad.sequence_count = knot.component_count;
    mark_dirty();
    return 1;
}

// Any word other than these two, and no word at all, selects the plain mode, so `toggle` is the
// only choice that depends on the current mode.
static void set_bptriad_draw_mode(const char* word) {
    if (word && *word && match_abbrev(word, "fancy")) bptriad.draw_mode = 1;
    else if (word && *word && match_abbrev(word, "toggle")) bptriad.draw_mode = !bptriad.draw_mode;
    else bptriad.draw_mode = 0;
    redisplay();
}

namespace {
// Frees the old lists and takes count new names; without graphics the count alone is kept.
void renew_lists(unsigned* first, int* count, int n) {
    // The old names are given back before new ones are taken, and only if there were any: first is
    // 0 when no lists were generated. Definitions made under the old names are lost, so changing
    // the number means defining the models again.
    if (*count > 0 && *first && bptriad_hooks.delete_lists) bptriad_hooks.delete_lists(*first, *count);
    *first = bptriad_hooks.generate_lists ? bptriad_hooks.generate_lists(n) : 0;
    *count = n;
}
}  // namespace

// The number of words picks the action: `shape` with or without a number sets or shows the shape,
// 2 words set how many atoms there are, 6 words define one atom. `shape` is tested first, because
// `atom shape` also has 2 words.
static void define_atom_shape(int count, const char* word, int index, double size, double r, double g, double b) {
    if (count >= 2 && word && *word && match_abbrev(word, "shape")) {
        // The third word arrives as `size`, a double, and is rounded: 2.6 selects shape 3. The
        // shape is remembered and handed to the atom definitions that follow.
        if (count >= 3) bptriad.atom_shape = static_cast<int>(std::lround(size));
        print_format("using shape %d\n", bptriad.atom_shape);
        return;
    }
    if (count == 2) {
        if (index < 1 || index > kMaxBaseModels) {
            report_formatted_int("!absurd number (%d) of atoms requested", index);
            return;
        }
        renew_lists(&bptriad.first_atom_list, &bptriad.atom_count, index);
        return;
    }
    if (count == 6) {
        if (index < 0 || index >= bptriad.atom_count) {
            report_formatted_int("!foolishly specified value (%d) for label", index);
            return;
        }
        // List names are consecutive, so atom `index` has the name first + index; with first = 40,
        // atom 3 is list 43. A first of 0 means there are no lists, and nothing is compiled.
        if (bptriad.first_atom_list && bptriad_hooks.compile_atom)
            bptriad_hooks.compile_atom(bptriad.first_atom_list + index, bptriad.atom_shape, size, r, g, b);
        return;
    }
    report_message("ridiculous usage of this command");
}

// Works like the atom definition: 2 words set the number of base models, 3 words build one from a
// file. Atoms must have been requested beforehand.
static void define_base_shape(int count, int index, const char* file) {
    if (count == 2) {
        if (index < 1 || index > kMaxBaseModels) {
            report_formatted_int("!detestable number (%d) of bases requested", index);
            return;
        }
        renew_lists(&bptriad.first_base_list, &bptriad.base_count, index);
        return;
    }
    if (count == 3) {
        if (index < 0 || index >= bptriad.base_count) {
            report_formatted_int("!foolishly specified value (%d) for label", index);
            return;
        }
        if (bptriad.atom_count <= 0) {
            report_message("!must have some atoms first!");
            return;
        }
        if (bptriad.first_base_list && bptriad_hooks.compile_base)
            bptriad_hooks.compile_base(bptriad.first_base_list + index, file);
        return;
    }
    report_message("!odius usage");
}

// The labels are made through the text-object functions with the letters as data: a sequence
// never becomes part of a command line.
static void show_sequence_labels() {
    if (bptriad.sequences.empty() || bptriad.sequence_count <= 0) {
        report_message("!no base sequence");
        return;
    }
    read_home_script("bp-txt.qxs");
    for (int c = 0; c < knot.component_count && c < bptriad.sequence_count; c++) {
        const std::string& s = bptriad.sequences[c];
        // Empty slots and sequences of 156 letters or more get no label. The component's own
        // number stays in the text, so the remaining labels still name the right component.
        if (s.empty() || s.size() >= 156) continue;
        std::string text = std::to_string(c) + ": " + s;
        if (bptriad_hooks.add_label) bptriad_hooks.add_label(text.c_str());
    }
    if (bptriad_hooks.pop_labels) bptriad_hooks.pop_labels();
}

// Builds the program name, the voice option, the voice and then one argument per letter. An empty
// result means there is nothing to speak, either because no table exists or because the component
// has no sequence, which is reported.
std::vector<std::string> sing_arguments(int component, const char* voice_name) {
    std::vector<std::string> argv;
    if (bptriad.sequences.empty()) return argv;
    if (component < 0 || component >= bptriad.sequence_count || component >= static_cast<int>(bptriad.sequences.size()) ||
        bptriad.sequences[component].empty()) {
        report_formatted_int("!component #%d has no base sequence", component);
        return argv;
    }
    const std::string& s = bptriad.sequences[component];
    argv = {"espeak-ng", "-v", espeak_voice_for(voice_name)};
    // At most 108 letters are passed on, which bounds the argument list for long chains. Only
    // capital letters get through, so no argument made from the sequence can begin with a dash and
    // be taken for an option.
    for (size_t i = 0; i < s.size() && i < static_cast<size_t>(kMaxBaseModels); i++)
        if (s[i] >= 'A' && s[i] <= 'Z') argv.push_back(std::string(1, s[i]));
    return argv;
}

// The system speech program is espeak-ng here; it is started without a shell and not waited for.
static void sing_sequence(int component, const char* voice_name) {
    std::vector<std::string> argv = sing_arguments(component, voice_name);
    if (argv.empty()) return;
    // Relies on the order set by sing_arguments: the voice is at index 2 and the letters start at
    // 3. The quotes are for display only, as no shell reads this line.
    std::string shown = argv[0] + " -v \"" + argv[2] + "\"";
    for (size_t i = 3; i < argv.size(); i++) shown += " " + argv[i];
    std::printf("\n\n>>>%s<<<\n\n", shown.c_str());
    // Flushed so that the line is shown before the speech program starts, even when the output is
    // buffered.
    std::fflush(stdout);
    spawn_detached(argv);
}

// ---- file sections ----

int write_atgc_section(FILE* f, int component) {
    if (component < 0 || component >= static_cast<int>(bptriad.sequences.size())) return 0;
    const std::string& s = bptriad.sequences[component];
    if (s.empty()) return 0;
    const int beads = component_beads(component);
    // A sequence goes stale when the component's bead count changes after it was set. Writing it
    // would produce a section whose letters no longer match the beads.
    if (static_cast<int>(s.size()) != beads) {
        std::snprintf(text_buffer, sizeof text_buffer, "!length mismatch (%d != %d) for component #%d",
                      static_cast<int>(s.size()), beads, component);
        return 0;
    }
    std::fputs("ATGC", f);
    uint32_t length = static_cast<uint32_t>(s.size());
    write_be_u32(&length, f);
    std::fwrite(s.data(), 1, s.size(), f);
    return 1;
}

namespace {
// Measures the rest of the file and returns to the old position. It gives -1 when the stream
// cannot seek; the readers then skip this check and depend on the bead limit alone.
long bytes_left(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end - here;
}
// The component the section belongs to: the one the reader opened last.
int open_component_beads() { return knot.component_count > 0 ? component_beads(knot.component_count - 1) : 0; }
}  // namespace

// The length is checked against the bytes that follow and the component's beads before anything is
// allocated, and only the four base letters are taken: the letters are shown and spoken later. The
// sequence goes to the slot of the component it follows (never below the sequences read so far): a
// component saved without one then leaves its slot empty instead of shifting the later sequences
// onto the wrong components.
int read_atgc_section(FILE* f) {
    refresh_bptriad_tables();
    int slot = bptriad.sequence_count;
    // With a sequence read for component 0, none for component 1 and this section after component
    // 2, the count is 1 but component_count is 3, so the slot becomes 2 and slot 1 stays empty.
    if (knot.component_count - 1 > slot) slot = knot.component_count - 1;
    if (slot + 1 >= bptriad.sequence_capacity) {
        report_formatted_int("!too many ATGC sections (%d)", slot + 1);
        return 0;
    }
    uint32_t length = 0;
    if (!read_be_u32(&length, f)) {
        report_message("!read failed");
        return 0;
    }
    long left = bytes_left(f);
    const int beads = open_component_beads();
    if ((left >= 0 && length > static_cast<uint64_t>(left)) || length > static_cast<uint32_t>(beads)) {
        report_format("!ATGC section of %u letters for a component of %d beads", length, beads);
        return 0;
    }
    std::string letters(length, '\0');
    if (length && std::fread(&letters[0], 1, length, f) != length) {
        report_message("!read failed");
        return 0;
    }
    for (char& ch : letters) {
        // The zero byte needs its own test, because strchr also finds the terminator of the string
        // it searches and would accept it.
        if (std::strchr("ATGCatgc", ch) == nullptr || ch == 0) {
            report_message("!ATGC section holds a letter other than A, T, G, C");
            return 0;
        }
        if (ch >= 'a') ch = static_cast<char>(ch - 'a' + 'A');
    }
    // Stored only after each check has passed, so a refused section leaves the table and the count
    // unchanged.
    bptriad.sequences[slot] = letters;
    bptriad.sequence_count = slot + 1;
    return 1;
}

// Writes u and v of each bead as six 4-byte floats, 24 bytes a bead: 10 beads give a length of
// 240. Having no triads is not a failure, so that case returns 1 with nothing written; the test
// against the table size also covers a table made for fewer beads.
int write_tria_section(FILE* f, int component) {
    const ComponentRecord& r = knot.component_table[component];
    if (bptriad.triad_count < 1 || r.last_bead < r.first_bead ||
        r.last_bead >= static_cast<int>(bptriad.triads.size()))
        return 1;
    std::fputs("TRIA", f);
    uint32_t length = static_cast<uint32_t>(24 * (r.last_bead - r.first_bead + 1));
    write_be_u32(&length, f);
    for (int b = r.first_bead; b <= r.last_bead; b++) {
        write_be_vec3_f32(&bptriad.triads[b].u, f);
        write_be_vec3_f32(&bptriad.triads[b].v, f);
    }
    return 1;
}

// w is not stored: u is made unit, w = unit(u x v) and v = w x u, so a parallel pair gives zero w
// and v and is kept as read.
int read_tria_section(FILE* f) {
    refresh_bptriad_tables();
    uint32_t length = 0;
    if (!read_be_u32(&length, f)) return 0;
    const uint64_t count = length / 24;
    long left = bytes_left(f);
    if ((left >= 0 && 24 * count > static_cast<uint64_t>(left)) ||
        count > static_cast<uint64_t>(open_component_beads())) {
        report_format("!TRIA section of %u bytes for a component of %d beads", length, open_component_beads());
        return 0;
    }
    // The triads are appended behind those of earlier sections, so the sum is what has to fit the
    // table. It is formed in 64 bits and cannot wrap.
    if (bptriad.triad_count + count >= static_cast<uint64_t>(knot.bead_capacity)) {
        report_formatted_int("!too many triads (%d)", bptriad.triad_count + static_cast<int>(count));
        return 0;
    }
    const int before = bptriad.triad_count;
    for (uint64_t k = 0; k < count; k++) {
        BasePairTriad& t = bptriad.triads[bptriad.triad_count];
        Vec3 u, v, uxv;
        if (!read_be_vec3_f32(&u, f) || !read_be_vec3_f32(&v, f)) return 0;
        // A triad belongs to the knot's beads: one that is not finite refuses the load.
        if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z) || !std::isfinite(v.x) ||
            !std::isfinite(v.y) || !std::isfinite(v.z)) {
            // Taking the count back drops the triads this section had already added; their slots
            // lie beyond the count and are unused.
            bptriad.triad_count = before;
            report_message("!file holds numbers out of range (nan, inf or beyond the largest double)");
            return 0;
        }
        // The slot may still hold a frame from an earlier knot. Zeroing u and w first keeps such a
        // frame from showing through where a null or parallel pair gives unit_vector no direction.
        zero_vector(&t.u);
        zero_vector(&t.w);
        unit_vector(&t.u, &u);
        cross_product(&uxv, &t.u, &v);
        unit_vector(&t.w, &uxv);
        cross_product(&t.v, &t.w, &t.u);
        bptriad.triad_count++;
    }
    return 1;
}

// ---- the command ----

namespace {
// The order counts twice: the index is the case number in the switch below, and the first match
// wins, so a short word that fits several keywords goes to the earliest. A new keyword belongs at
// the end, with its own case.
const char* const kKeywords[] = {"dimensions", "atom", "base",     "randomize", "world", "set",      "scale",
                                 "standard",   "twist", "txt",     "sing",      "voice", "draw",     "sequence"};

int bptriad_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    refresh_bptriad_tables();
    const char* word = argument_word(argv, 1, argc);
    int key = -1;
    if (argc >= 1)
        for (int i = 0; i < static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]); i++)
            if (match_abbrev(word, kKeywords[i])) {
                key = i;
                break;
            }
    // word k's values sit at index k - 1
    auto num = [&](int k) { return argc >= k ? doubles[k - 1] : 0.0; };
    // A missing word reads as 0, so the checks on the number of words decide whether a value was
    // given. In `scale 0.5` argc is 2 and num(2) reads doubles[1] = 0.5.
    auto whole = [&](int k) { return argc >= k ? ints[k - 1] : 0; };
    const int after = argc - 1;  // words after the keyword
    switch (key) {
        case 0:
            if (after >= 3) {
                bptriad.dimensions = {num(2), num(3), num(4)};
                if (bptriad_hooks.build_lists) bptriad_hooks.build_lists();
            }
            print_format("dimensions are (%f, %f, %f)\n", bptriad.dimensions.x, bptriad.dimensions.y,
                         bptriad.dimensions.z);
            break;
        case 1:
            define_atom_shape(argc, argument_word(argv, 2, argc), whole(2), num(3), num(4), num(5), num(6));
            break;
        case 2: define_base_shape(argc, whole(2), argument_word(argv, 3, argc)); break;
        case 3: set_base_sequence(true, nullptr); break;
        case 4: set_world_triads(after, num(2), num(3), num(4)); break;
        case 5: {
            double values[6];
            // Words that were not typed become 0 here; set_bptriad uses the values only when the
            // count shows that all six are present.
            for (int k = 0; k < 6; k++) values[k] = num(3 + k);
            set_bptriad(whole(2), after, values);
            break;
        }
        case 6:
            // A negative scale would draw every slab and base model turned inside out (mirrored).
            if (after >= 1 && num(2) < 0) {
                report_formatted_double("!the triad scale cannot be negative (%f)", num(2));
                break;
            }
            if (after >= 1) {
                bptriad.scale = num(2);
                mark_dirty();
            }
            print_format("scale is %f\n", bptriad.scale);
            break;
        case 7:
        case 8: set_standard_triads(after >= 1 ? num(2) : 0.0); break;
        case 9: show_sequence_labels(); break;
        case 10: {
            int component = after >= 1 ? whole(2) : 0;
            // A voice named on the command line is used for this call alone; otherwise the name
            // chosen with `voice` applies.
            const char* voice = after >= 2 ? argv[3] : kVoiceNames[bptriad.voice];
            sing_sequence(component, voice);
            break;
        }
        case 11:
            if (after >= 1) {
                int v = whole(2);
                // Out-of-range numbers are moved to the nearest end, so the index into kVoiceNames
                // stays valid: 9 becomes 4 and -3 becomes 0.
                bptriad.voice = v < 0 ? 0 : (v > kVoiceCount - 1 ? kVoiceCount - 1 : v);
            }
            print_format("voice set to %s\n", kVoiceNames[bptriad.voice]);
            break;
        case 12: set_bptriad_draw_mode(after >= 1 ? argv[2] : nullptr); break;
        case 13: set_base_sequence(false, after >= 1 ? argv[2] : ""); break;
        default: report_formatted_string("!unknown option `%s'", word); break;
    }
    (void)types;
    // Refused input has been reported by then, and the result is 1 all the same; callers cannot
    // tell a refusal from success by it.
    return 1;
}
}  // namespace

namespace {
// The triads of the beads before a load, the table's slots beyond them being unused.
struct KeptTriads : KeptSection {
    std::vector<BasePairTriad> triads;
    void put_back() override {
        // The load may have changed the capacities, so the table is sized before the copy, and the
        // copy is cut to whichever of the two is shorter.
        refresh_bptriad_tables();
        const size_t n = std::min(triads.size(), bptriad.triads.size());
        std::copy(triads.begin(), triads.begin() + static_cast<std::ptrdiff_t>(n), bptriad.triads.begin());
        bptriad.triad_count = static_cast<int>(n);
    }
};

// Returns null when there is nothing to keep; otherwise only the valid triads are copied, not the
// whole capacity.
std::unique_ptr<KeptSection> keep_triads() {
    if (bptriad.triad_count <= 0) return nullptr;
    auto kept = std::make_unique<KeptTriads>();
    const size_t n = std::min(static_cast<size_t>(bptriad.triad_count), bptriad.triads.size());
    kept->triads.assign(bptriad.triads.begin(), bptriad.triads.begin() + static_cast<std::ptrdiff_t>(n));
    return kept;
}

struct KeptSequences : KeptSection {
    std::vector<std::string> sequences;
    int count = 0;
    void put_back() override {
        refresh_bptriad_tables();
        // Empties each slot first, so sequences from the abandoned load do not survive in slots
        // that the copy does not reach.
        clear_base_sequences();
        const size_t n = std::min(sequences.size(), bptriad.sequences.size());
        for (size_t k = 0; k < n; k++) bptriad.sequences[k] = sequences[k];
        bptriad.sequence_count = count;
    }
};

std::unique_ptr<KeptSection> keep_sequences() {
    if (bptriad.sequence_count <= 0) return nullptr;
    auto kept = std::make_unique<KeptSequences>();
    // The whole table is copied, empty slots included, so each sequence returns to the component
    // it belonged to.
    kept->sequences = bptriad.sequences;
    kept->count = bptriad.sequence_count;
    return kept;
}
}  // namespace

void register_bptriad_commands() {
    register_command("dna,bptriad", bptriad_command);
    OwnedSection tria;
    tria.tag = "TRIA";
    tria.read = read_tria_section;
    tria.write_component = write_tria_section;
    tria.active = [] { return bptriad.triad_count > 0; };
    // A load only forgets the triads: the table is sized to the bead arrays by the readers and the
    // command that fill it, so a knot without triads costs no table (80 bytes a bead).
    tria.reset = clear_bptriads;
    tria.keep = keep_triads;
    register_owned_section(tria);
    OwnedSection atgc;
    atgc.tag = "ATGC";
    atgc.read = read_atgc_section;
    atgc.write_component = [](FILE* f, int c) {
        if (bptriad.sequence_count < 1) return 1;
        // A 0 from the writer can simply mean that this component has no sequence. Only a 0 with a
        // non-empty sequence is a length mismatch, and only then does text_buffer hold its
        // message. The save goes on in both cases, without a section for this component.
        if (!write_atgc_section(f, c) && c < static_cast<int>(bptriad.sequences.size()) &&
            !bptriad.sequences[c].empty())
            report_message(text_buffer);
        return 1;
    };
    atgc.active = [] { return bptriad.sequence_count > 0; };
    atgc.reset = clear_base_sequences;
    atgc.keep = keep_sequences;
    register_owned_section(atgc);
}
