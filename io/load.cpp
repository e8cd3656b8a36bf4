// The load command and its worker: the short forms of file names, the file kinds recognised by
// their first bytes, the readers, the checks of what was read and the follow-up steps every load
// shares; also the direct sum of two knots and the DNA sequence walk. A load that fails puts back
// the knot that was there (beads, components, name, view, clusters, holders).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/component_surgery.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/random.h"
#include "core/strings.h"
#include "io/file_utils.h"
#include "io/knot_file_hooks.h"
#include "io/knot_info.h"
#include "io/knot_tables.h"
#include "io/load_save.h"
#include "model/construction_buffer.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "io/knot_file_services.h"
#include "model/tangle_holders.h"
#include "io/native_file.h"
#include "io/text_formats.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"
#include "model/transform.h"
#include "model/draw_mode.h"
#include "model/view_matrix.h"

double load_time = 0;
bool internal_enabled = true;

static const char kLoadUsage[] =
    "\nUsage:\n  load KNOT_FILE\n  load combine KNOT_FILE\n  load sum KNOT_FILE\n  where KNOT_FILE is one of several "
    "formats (binary, text, NEWSUD)\n";

// ---- keeping the knot while a file is read ----

namespace {

// A load that replaces the knot hands its position array over to the undo snapshot instead of
// copying it and reads into a fresh array, of which it clears only the slots past the replaced
// beads. Fresh pages cost the same whether the snapshot or the knot gets them, so the clearing is
// all the hand-over adds: a knot filling less than half of its arrays is copied instead.
bool hands_over_positions(bool merge) {
    return !merge && knot.bead_count > 0 && 2LL * knot.bead_count >= knot.bead_capacity;
}

// Whether n bytes are all zero: an OR over blocks without an early exit inside them, so the
// compiler vectorises it (a byte at a time it was a tenth of a large load).
bool bytes_all_zero(const int8_t* d, int n) {
    constexpr int kBlock = 4096;
    for (int at = 0; at < n; at += kBlock) {
        const int m = n - at < kBlock ? n - at : kBlock;
        int8_t any = 0;
        for (int k = 0; k < m; k++) any |= d[at + k];
        if (any) return false;
    }
    return true;
}

// Everything a read can change, kept before it starts and put back when it fails. The per-bead
// arrays are not copied where they can be told from less: links that are the ones every
// component's first and last bead give, masses all 1, cluster ids all 0, and the positions,
// which a load that replaces the knot hands over whole (the knot reads into fresh positions, the
// undo snapshot shares the old array) and a load that combines shares with its undo snapshot or
// copies. The positions are kept before anything changes them.
struct KnotBackup {
    int bead_count = 0, component_count = 0, cluster_count = 0;
    std::vector<ComponentRecord> records;
    std::shared_ptr<const PositionBlock> positions;
    bool links_from_records = false, masses_all_one = false, clusters_all_zero = false;
    std::vector<int32_t> prev, next;
    std::vector<double> masses;
    std::vector<int8_t> clusters;
    bool named = false;
    std::string name;
    Matrix4 view;
    double vscale = 0, trx = 0, try_ = 0, trz = 0, cyl_rad = 0;
    int scmode = 0, ccmode = 0, drawing_mode = 0;
    int holder_count = 0;
    std::vector<TangleHolder> holders;
    KnotFraction fraction;
    KnotLoadState load_state;
    MetaMap meta;
    bool colours_from_file = false;
    // The sections other subsystems own (triads, base sequences, worms, the DNA loop, blocks):
    // the read forgets or overwrites them, and a load that fails gives them back as they were.
    KeptSections owned;

    void take() {
        bead_count = knot.bead_count;
        component_count = knot.component_count;
        cluster_count = knot.cluster_count;
        records.assign(knot.component_table, knot.component_table + component_count);
        links_from_records = bead_links_are_component_rings();
        if (!links_from_records) {
            prev.assign(knot.prev_bead, knot.prev_bead + bead_count);
            next.assign(knot.next_bead, knot.next_bead + bead_count);
        }
        masses_all_one = bead_masses_all_one();
        if (!masses_all_one) masses.assign(knot.bead_masses, knot.bead_masses + bead_count);
        clusters_all_zero = knot.cluster_ids && bytes_all_zero(knot.cluster_ids, bead_count);
        if (knot.cluster_ids && !clusters_all_zero) clusters.assign(knot.cluster_ids, knot.cluster_ids + bead_count);
        named = knot_name != nullptr;
        name = named ? knot_name : "";
        view = view_matrix;
        vscale = params.vscale;
        trx = params.trx;
        try_ = params.try_;
        trz = params.trz;
        cyl_rad = params.cyl_rad;
        scmode = params.scmode;
        ccmode = params.ccmode;
        drawing_mode = knot_drawing_mode;
        holder_count = tangle_holder_count;
        holders.assign(tangle_holders, tangle_holders + tangle_holder_count);
        fraction = knot_fraction;
        load_state = knot_load_state;
        meta = meta_map;
        colours_from_file = ::colours_from_file;
        owned.take();
    }

    // Before the first change to the positions: shared with the undo snapshot just stored of this
    // same knot (stored_undo true), else copied.
    void keep_positions(bool stored_undo) {
        if (positions) return;
        if (stored_undo) positions = stored_bead_positions(last_undo_name().c_str());
        if (!positions || positions->size() != static_cast<size_t>(bead_count)) positions = copy_bead_positions(bead_count);
        if (!positions) throw std::bad_alloc();
    }

    // For a load that replaces every bead: the knot's positions themselves, the knot left with
    // fresh zeroed ones (copied instead when memory is short).
    void hand_over_positions() {
        if (positions) return;
        if (bead_count == knot.bead_count) positions = give_away_bead_positions();
        keep_positions(false);
    }

    void restore() {
        // A command line of the file may have shrunk the arrays meanwhile.
        if (knot.bead_capacity < bead_count + 1) allocate_beads(bead_count + 1, 1);
        if (knot.component_capacity < component_count + 2) allocate_components(component_count + 2, 1);
        knot.bead_count = bead_count;
        knot.component_count = component_count;
        knot.cluster_count = cluster_count;
        std::copy(records.begin(), records.end(), knot.component_table);
        // Positions never kept were never changed.
        if (positions) std::copy(positions->begin(), positions->end(), knot.bead_positions);
        if (links_from_records) {
            for (int c = 0; c < component_count; c++) rebuild_component_links(c);
        } else {
            std::copy(prev.begin(), prev.end(), knot.prev_bead);
            std::copy(next.begin(), next.end(), knot.next_bead);
        }
        if (masses_all_one) std::fill(knot.bead_masses, knot.bead_masses + bead_count, 1.0);
        else std::copy(masses.begin(), masses.end(), knot.bead_masses);
        if (knot.cluster_ids) {
            if (clusters.empty()) std::memset(knot.cluster_ids, 0, static_cast<size_t>(bead_count));
            else std::copy(clusters.begin(), clusters.end(), knot.cluster_ids);
        }
        set_knot_name(named ? name.c_str() : nullptr);
        view_matrix = view;
        params.vscale = vscale;
        params.trx = trx;
        params.try_ = try_;
        params.trz = trz;
        params.cyl_rad = cyl_rad;
        params.scmode = scmode;
        params.ccmode = ccmode;
        knot_drawing_mode = drawing_mode;
        tangle_holder_count = holder_count;
        std::copy(holders.begin(), holders.end(), tangle_holders);
        knot_fraction = fraction;
        knot_load_state = load_state;
        meta_map = meta;
        ::colours_from_file = colours_from_file;
        // After the arrays: the owners size their tables to them.
        owned.put_back();
        params.dirty = 1;
    }
};



void forget_last_loaded() {
    if (params.memolast) last_loaded_file.clear();
}

// Every component has beads, the components follow each other and together cover the beads.
bool components_are_sound() {
    int expected_first = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.last_bead < r.first_bead) {
            report_message("!null component found (no beads)");
            return false;
        }
        if (r.first_bead != expected_first || r.last_bead >= knot.bead_count) {
            report_message("!inconsistent components found");
            return false;
        }
        expected_first = r.last_bead + 1;
    }
    if (expected_first != knot.bead_count) {
        report_message("!inconsistent components found");
        return false;
    }
    return true;
}

bool all_walk_letters(const unsigned char* b) {
    for (int i = 0; i < 4; i++)
        if (!std::strchr("densuw", std::tolower(b[i])) || b[i] == 0) return false;
    return true;
}

int run_named_reader(FileKind kind, const char* what, const std::string& name) {
    NamedFileReader reader = file_reader(kind);
    if (!reader) {
        report_formatted_string("!no reader for %s files", what);
        return 0;
    }
    return reader(name.c_str());
}

// Old-style sum of a two-component load: component 0 from its largest x to (-1, 0, 0), component 1
// from its smallest x to (1, 0, 0), one of them turned so that both leave in opposite y senses,
// then made one component.
void form_old_style_sum() {
    if (knot.component_count > 2) {
        report_message("!direct sum not implemented for links yet!");
        return;
    }
    if (knot.component_count != 2) return;
    shift_component_beads(0, 0, "maxx", 2);
    shift_component_beads(0, 1, "minx", 2);
    translate_component_range("to", 0, Vec3{-1, 0, 0});
    translate_component_range("to", 1, Vec3{1, 0, 0});
    const ComponentRecord& a = knot.component_table[0];
    const ComponentRecord& b = knot.component_table[1];
    const Vec3* p = knot.bead_positions;
    double dy0 = p[knot.next_bead[a.first_bead]].y - p[a.first_bead].y;
    double dy1 = p[knot.next_bead[b.first_bead]].y - p[b.first_bead].y;
    if ((dy0 > 0 && dy1 > 0) || (dy0 < 0 && dy1 < 0)) {
        rand_uniform();  // the reversal draws one number, as every reversal of components does
        std::reverse(knot.bead_positions + a.first_bead, knot.bead_positions + a.last_bead + 1);
    }
    knot.component_count = 1;
    knot.component_table[0].last_bead = knot.bead_count - 1;
    rebuild_bead_links();
    centre_knot();
}

}  // namespace

bool preferences_file_name(std::string* name) {
    if (preferences_dir.empty()) {
        report_message("!prefences folder not set");
        return false;
    }
    if (*name == "&") {
        report_message("!no file name given");
        return false;
    }
    *name = preferences_dir + "/" + name->substr(1);
    return true;
}

void auto_colour_if_enabled() {
    if (colours_from_file) return;
    if (params.auto_colour) auto_colour_components();
    else set_loaded_component_hue_colours(0);
}

bool internal_memory_switch(const char* word, int value, int count) {
    if (!word || std::strcmp(word, "internal") != 0) return false;
    if (count == 2) internal_enabled = value != 0;
    print_text("saving / loading internal is ");
    print_text(internal_enabled ? "enabled\n" : "disabled\n");
    return true;
}

// One read of a named file into the knot, with the checks; the knot is put back on failure.
static int load_knot_file_inner(const char* word1, const char* word2, int count, KnotBackup& backup) {
    // 3. The option.
    bool merge = false, osum = false;
    const char* raw_name = word1;
    if (count == 2) {
        if (match_abbrev(word1, "combine")) {
            merge = true;
        } else if (match_abbrev(word1, "osum")) {
            merge = osum = true;
        } else {
            report_formatted_string("!unknown option `%s' (2)", word1);
            forget_last_loaded();
            return 0;
        }
        raw_name = word2;
    } else if (count != 1) {
        report_formatted_int("!bad number (%d) of arguments", count);
        forget_last_loaded();
        return 0;
    }
    std::string name = raw_name ? raw_name : "";

    // 4. Memory and preference names.
    if (starts_with(name, "--")) {
        name.erase(0, 1);
    } else {
        if (!name.empty() && name[0] == '&' && !preferences_file_name(&name)) return 0;
        if (internal_enabled && is_memory_knot_name(name)) {
            // A knot put back from memory replaces this one: keep it for undo first.
            bool stored = false;
            if (memo_entry_exists(name.c_str() + 1)) {
                set_knot_name(backup.named ? backup.name.c_str() : nullptr);
                stored = save_undo_state();
            }
            backup.keep_positions(stored);
            if (!load_knot_from_memory(name.c_str() + 1, merge ? 1 : 0, 1, 0)) return 0;
            knot_changed();
            return 1;
        }
    }

    // 5. The undo snapshot, of the knot as it was (its name included). A load that replaces the
    // knot gives its position array to the snapshot and reads into fresh ones: nothing is copied.
    set_knot_name(backup.named ? backup.name.c_str() : nullptr);
    const bool handed_over = hands_over_positions(merge);
    if (!handed_over) {
        backup.keep_positions(save_undo_state());
    } else {
        backup.hand_over_positions();
        save_undo_state_with(backup.positions);
    }
    set_knot_name(nullptr);

    // 6. Names looking back at earlier loads and saves.
    if (name == "*" || name == "*l") {
        if (last_loaded_file.empty()) {
            report_message("!no last file loaded");
            forget_last_loaded();
            return 0;
        }
        name = last_loaded_file;
    } else if (name == "*s") {
        if (last_saved_file.empty()) {
            report_message("!no last file saved");
            forget_last_loaded();
            return 0;
        }
        name = last_saved_file;
    } else if (starts_with(name, "*s")) {
        if (name.size() == 3 && std::isdigit(static_cast<unsigned char>(name[2]))) {
            int d = name[2] - '0';
            name = recent_save_name(d);
            if (name.empty()) {
                report_formatted_int("!nothing found looking back %d saves", d);
                forget_last_loaded();
                return 0;
            }
        } else {
            report_message("!bad usage");
            forget_last_loaded();
            return 0;
        }
    }

    // 7. Quick-save names.
    if (!name.empty() && name[0] == '/' && name.size() <= 4) {
        if (name.size() == 1) name = last_quick_save_name + ".k";
        else name = quick_save_saved_prefix + name.substr(1) + ".k";
    }

    // 8, 9. Remember the name; a trailing "*" asks for the mirror image.
    if (params.memolast) last_loaded_file = name;
    const std::string loaded_as = name;
    bool reflected = false;
    if (!name.empty() && name.back() == '*') {
        name.pop_back();
        reflected = true;
    }

    // 10. Open.
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "rb", &f)) {
        forget_last_loaded();
        return 0;
    }

    // 11, 12.
    if (knot_drawing_mode == 2048) {
        params.cyl_rad = params.cthin;
        knot_drawing_mode = 18;
    }
    reset_owned_section("WORM");
    reset_owned_section("BLOK");
    if (!merge) {
        tangle_holder_count = 0;
        knot.cluster_count = 0;
        knot.component_count = 0;
        knot.bead_count = 0;
    }
    bead_index_offset = knot.bead_count;

    // 13. Files of other kinds, by their first four bytes.
    unsigned char head[kNativeMagicLength];
    size_t got = std::fread(head, 1, 4, f);
    if (got == 4 && (std::memcmp(head, "Qvmr", 4) == 0 || all_walk_letters(head))) {
        bool sequence = std::memcmp(head, "Qvmr", 4) == 0;
        std::fclose(f);
        return sequence ? run_named_reader(FileKind::KnotSequence, "knot sequence", name)
                        : run_named_reader(FileKind::NewsudWalk, "NEWSUD walk", name);
    }

    // 14. Native or text.
    std::rewind(f);
    if (std::fread(head, 1, kNativeMagicLength, f) != static_cast<size_t>(kNativeMagicLength)) {
        report_formatted_string("!error reading file header from `%s'", name.c_str());
        std::fclose(f);
        return 0;
    }
    int ok;
    int checked_begin = 0, checked_end = 0;  // beads the reader checked as it decoded them
    const bool native = std::memcmp(head, kNativeMagic, kNativeMagicLength) == 0;
    if (native) {
        ok = read_native_knot_file(f);
        beads_checked_by_native_read(&checked_begin, &checked_end);
    } else {
        if (params.verbose >= 2) print_text("Loading ascii coord data.\n");
        std::rewind(f);
        if (ends_with_nocase(name, ".afm")) {
            std::fclose(f);
            if (!run_named_reader(FileKind::AfmHeights, "AFM height", name)) return 0;
            execute_command_line("mode p");
            return 1;
        }
        ok = read_text_knot_file(f);
    }

    // 15. What was read must make a sound knot. (A fresh array was not cleared: zero the slots
    // the replaced knot used beyond the beads read, as a fresh array always reads.)
    std::fclose(f);
    // (A command line of the file may have shrunk the arrays meanwhile.)
    const int used_before = std::min(backup.bead_count, knot.bead_capacity);
    if (handed_over && knot.bead_count >= 0 && knot.bead_count < used_before)
        std::memset(static_cast<void*>(knot.bead_positions + knot.bead_count), 0,
                    static_cast<size_t>(used_before - knot.bead_count) * sizeof(Vec3));
    if (ok && !(knot_values_finite_outside(checked_begin, checked_end) && view_values_finite())) {
        report_message("!file holds numbers out of range (nan, inf or beyond the largest double)");
        ok = 0;
    }
    if (!ok || !components_are_sound()) {
        report_message("!aborting load");
        forget_last_loaded();
        return 0;
    }

    // 17 to 29: the follow-up steps. (A command line of the file may have loaded another file
    // meanwhile; this load's name is the one to remember.)
    if (params.memolast) last_loaded_file = loaded_as;
    if (osum) form_old_style_sum();
    load_time = elapsed_seconds();
    if (params.verbose && params.memolast) {
        std::string line = std::string(knot_or_link_word()) + " loaded from `" + last_loaded_file + "'";
        if (reflected) line += " (actually, `" + name + "' reflected in z-direction)";
        print_std_string(line + "\n");
    }
    clear_table_name();  // a table knot's name belongs to that knot only
    if (reflected) reflect_knot("z");
    if (data_recording_on) data_set_string_field('f', last_loaded_file.c_str());
    if (params.afflag) scale_to_fit(1, params.afsize);
    if (params.afcentre) centre_knot();
    auto_colour_if_enabled();
    if (params.aftwist) {
        fix_loaded_component_twists(1, params.twdefault);
    } else if (twist_seen) {
        params.itw = 1;
    } else {
        params.twist = 0.0;
        params.itw = 0;
    }
    if (tangle_holder_count > 0) update_tangle_holders(0);
    // The replaced knot's masses, seen all 1 by the backup, are so still where only the reader
    // wrote the arrays: the knot-changed reset need not read them again.
    if (!merge && native && backup.masses_all_one && !native_read_ran_other_code())
        knot_load_state.masses_one_below = std::min(backup.bead_count, knot.bead_count);
    knot_changed();
    if (knot_name && params.verbose) print_std_string(std::string(knot_name) + "\n");
    if (pending_fraction.denominator != 0) {
        knot_fraction = pending_fraction;
        print_format("Rational knot with fraction %d/%d.\n", knot_fraction.numerator, knot_fraction.denominator);
    }
    return 1;
}

int read_native_knot_in_place(FILE* stream) {
    KnotBackup backup;
    backup.take();
    backup.keep_positions(false);
    knot.bead_count = 0;
    knot.component_count = 0;
    reset_native_read_state();
    int ok = read_native_knot_file(stream);
    int checked_begin = 0, checked_end = 0;
    beads_checked_by_native_read(&checked_begin, &checked_end);
    if (ok && !(knot_values_finite_outside(checked_begin, checked_end) && view_values_finite())) {
        report_message("!file holds numbers out of range (nan, inf or beyond the largest double)");
        ok = 0;
    }
    if (ok && components_are_sound()) return 1;
    backup.restore();
    return 0;
}

int load_knot_file(const char* word1, const char* word2, int count) {
    if (count == 0) {
        print_trimmed_line(kLoadUsage);
        return 0;
    }
    KnotBackup backup;
    backup.take();
    reset_native_read_state();
    if (params.sformat == 11) {
        report_message("sformat 11 is obsolete, use something like `load |tmp'");
        backup.restore();
        return 1;
    }
    int ok = load_knot_file_inner(word1, word2, count, backup);
    if (!ok) backup.restore();
    return ok;
}

// ---- direct sum ----

namespace {

double minmaxh = 1e19;

void reload_left_knot() {
    load_knot_from_memory(".L", 0, 1, 0);
    knot_changed();
}

// h = how far the knot reaches beyond the segment a-b in direction d (0 when nothing does); the
// segment is usable when h <= 1.02, and its ends are then pushed out by h + 4 close along d.
bool segment_is_extreme(const Vec3& d, const Vec3& a, const Vec3& b, Vec3* p1, Vec3* p2) {
    double edge = std::fmax(dot_product(&a, &d), dot_product(&b, &d));
    double h = 0;
    for (int i = 0; i < knot.bead_count; i++) h = std::fmax(h, dot_product(&knot.bead_positions[i], &d) - edge);
    if (h < minmaxh) minmaxh = h;
    if (h > 1.02) return false;
    double push = h + 4 * params.close;
    *p1 = {a.x + push * d.x, a.y + push * d.y, a.z + push * d.z};
    *p2 = {b.x + push * d.x, b.y + push * d.y, b.z + push * d.z};
    return true;
}

// Opens closed component c at an outer segment and turns the knot into the frame of that segment,
// ready to be joined: the left summand is cut on its +x side, the right one on its -x side.
bool prepare_summand(int c, bool right) {
    ComponentRecord& r = knot.component_table[c];
    if (!r.closed) {
        report_message("!can only do direct sum on closed components");
        reload_left_knot();
        return false;
    }
    centre_knot_by_option("mass");
    const Vec3* p = knot.bead_positions;
    int start = r.first_bead;
    double best = 0;
    for (int i = r.first_bead; i <= r.last_bead; i++) {
        double mx = (p[i].x + p[knot.next_bead[i]].x) / 2;
        if (i == r.first_bead || (right ? mx < best : mx > best)) {
            best = mx;
            start = i;
        }
    }
    Vec3 centroid = {0, 0, 0};
    for (int i = r.first_bead; i <= r.last_bead; i++) add_vector(&centroid, &centroid, &p[i]);
    mult_vector(&centroid, &centroid, 1.0 / (r.last_bead - r.first_bead + 1));

    int tries = r.last_bead - r.first_bead + 1 + 2;
    int i = start;
    Vec3 d = {0, 0, 0}, p1, p2;
    bool found = false;
    for (int t = 0; t < tries; t++, i = knot.next_bead[i]) {
        Vec3 mid, towards;
        midpoint(&mid, &p[i], &p[knot.next_bead[i]]);
        subtract_vectors(&towards, &mid, &centroid);
        d = {0, 0, 0};
        normalize_vector(&d, &towards);
        if (segment_is_extreme(d, p[i], p[knot.next_bead[i]], &p1, &p2)) {
            found = true;
            break;
        }
    }
    if (!found) {
        reload_left_knot();
        return false;
    }
    const Vec3& shift = right ? p2 : p1;
    translate_all_beads(-shift.x, -shift.y, -shift.z);
    Vec3 e = {0, 0, 0}, u, w = {0, 0, 0}, uxe;
    if (right) subtract_vectors(&e, &p2, &p1);
    else subtract_vectors(&e, &p1, &p2);
    normalize_vector(&e, &e);
    u = d;
    if (right) negate_vector_in_place(&u);
    cross_product(&uxe, &u, &e);
    normalize_vector(&w, &uxe);
    cross_product(&u, &e, &w);
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3 q = knot.bead_positions[b];
        knot.bead_positions[b] = {dot_product(&q, &u), dot_product(&q, &e), dot_product(&q, &w)};
    }
    int first_after = knot.next_bead[i];
    shift_component_beads(r.first_bead - first_after, c, "", 2);
    r.closed = 0;
    return true;
}

}  // namespace

static int direct_sum(const char* file, int left, int right, int n) {
    if (n < 1) {
        report_message("!needs something to sum");
        return 0;
    }
    if (knot.component_count == 0) return load_knot_file(file, "", 1);
    int L = 0, R = 0;
    if (n == 2) {
        if (knot.component_count == 1) R = left;
        else L = left;
    } else if (n >= 3) {
        L = left;
        R = right;
    }
    if (L < 0) L = static_cast<int>(knot.component_count * rand_uniform());
    if (L >= knot.component_count) {
        report_formatted_int("!bad value of %d for component number", L);
        return 0;
    }
    save_knot_to_memory(".L");
    minmaxh = 1e19;
    if (!prepare_summand(L, false)) {
        report_formatted_double("!direct sum fails with a minmaxh of %f for left summand", minmaxh);
        return 0;
    }
    save_knot_to_memory(".l");
    int first_components = knot.component_count;
    if (!load_knot_file(file, "", 1)) {
        reload_left_knot();
        return 0;
    }
    if (R < 0) R = static_cast<int>(knot.component_count * rand_uniform());
    if (R >= knot.component_count) {
        report_formatted_int("!bad value of %d for component number", R);
        reload_left_knot();
        return 0;
    }
    save_knot_to_memory(".R");
    minmaxh = 1e18;
    if (!prepare_summand(R, true)) {
        report_formatted_double("!direct sum fails with a minmaxh of %f for right summand", minmaxh);
        return 0;
    }
    save_knot_to_memory(".r");
    if (params.verbose)
        print_format("direct sum of component #%d in first link to component #%d in second link\n", L, R);
    load_knot_from_memory(".l", 0, 1, 0);
    load_knot_from_memory(".r", 1, 1, 0);
    int right_component = R + first_components;
    if (params.Debug) print_format("Join %d and %d\n", L, right_component);
    join_ends(knot.component_table[L].first_bead, knot.component_table[right_component].last_bead);
    knot.component_table[L].closed = 1;
    rebuild_bead_links();
    centre_knot();
    if (params.auto_colour) auto_colour_components();
    else set_loaded_component_hue_colours(0);
    params.ncomps = knot.component_count;
    knot_changed();
    return 1;
}

// ---- sequence walk ----

namespace {

// Base vectors to alternate corners of a cube: a (+,+,+), c (+,-,-), g (-,+,-), t (-,-,+).
const double kInvRoot3 = 1.0 / std::sqrt(3.0);
const Vec3 kBaseVectors[4] = {{kInvRoot3, kInvRoot3, kInvRoot3},
                              {kInvRoot3, -kInvRoot3, -kInvRoot3},
                              {-kInvRoot3, kInvRoot3, -kInvRoot3},
                              {-kInvRoot3, -kInvRoot3, kInvRoot3}};
double base_weights[4] = {1.0, 1.0, 1.0, 1.0};
bool first_walk = true;

// weight = total / count; a base that never occurred keeps its weight.
void set_base_weights(double total, const long long counts[4]) {
    std::string line = "Weights: ";
    for (int k = 0; k < 4; k++) {
        if (counts[k] > 0) base_weights[k] = total / static_cast<double>(counts[k]);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld %f  ", counts[k], base_weights[k]);
        line += buf;
    }
    print_std_string(line + "\n");
}

int base_index(int c) {
    switch (std::tolower(c)) {
        case 'a': return 0;
        case 'c': return 1;
        case 'g': return 2;
        case 't': return 3;
        default: return -1;
    }
}

}  // namespace

// The direct sum of one closed component of the current knot with one of a knot file.
// The random walk of a DNA sequence file (FASTA): one bead every STEP bases.
static int load_sequence_walk(const char* file, const int* values, int count) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(file, "r", &f)) return 0;
    int step = count >= 3 ? values[2] : 102200;
    if (step < 1) {
        report_formatted_int("!bad value of %d for the sampling step", step);
        std::fclose(f);
        return 0;
    }
    long long max_letters = count >= 4 && values[3] != 0 ? values[3] : 1000000000LL;
    long long expected;
    bool weights_given = count == 8;
    if (weights_given) {
        print_text("Setting weights.\n");
        long long counts[4] = {values[4], values[5], values[6], values[7]};
        expected = counts[0] + counts[1] + counts[2] + counts[3];
        set_base_weights(static_cast<double>(expected), counts);
    } else {
        print_text("Using weights previously set.\n");
        expected = 1000000000LL;
    }
    if (first_walk) {
        first_walk = false;
        Vec3 sum = {0, 0, 0};
        for (int k = 0; k < 4; k++) {
            std::printf("fa %d: %f\n", k, vector_length(&kBaseVectors[k]));
            add_vector(&sum, &sum, &kBaseVectors[k]);
        }
        std::printf("fa: %f %f %f \n", sum.x, sum.y, sum.z);
        std::fflush(stdout);
    }
    Vec3 centre = {0, 0, 0};
    for (int k = 0; k < 4; k++) {
        Vec3 v;
        mult_vector(&v, &kBaseVectors[k], base_weights[k] / 4);
        add_vector(&centre, &centre, &v);
    }
    print_format("centre check: %f %f %f \n", centre.x, centre.y, centre.z);
    print_format("Reading data, sampling every %d letters to a maximum of %lld letters.\n", step, max_letters);

    knot.component_count = 0;
    knot.bead_count = 0;
    Vec3 p = {0, 0, 0};
    long long i = 0, counts[4] = {0, 0, 0, 0};
    long long progress = expected / 102;
    while (i < max_letters) {
        int c = getc_unlocked(f);
        if (c == EOF) {
            print_text("End of data reached.\n");
            break;
        }
        int k = base_index(c);
        if (k < 0) continue;
        Vec3 v;
        mult_vector(&v, &kBaseVectors[k], base_weights[k]);
        add_vector(&p, &p, &v);
        counts[k]++;
        if (i % step == 0) {
            if (knot.bead_count >= knot.bead_capacity) {
                report_message("!Too many beads.");
                break;
            }
            knot.bead_positions[knot.bead_count++] = p;
        }
        i++;
        if (progress > 0 && i % progress == 0) print_percentage(static_cast<int>(i), static_cast<int>(expected));
    }
    std::fclose(f);
    if (max_letters == 1000000000LL && i != expected) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "!Warning: number read (%lld) does not equal number expected (%lld).", i,
                      expected);
        report_message(msg);
    }
    if (!weights_given) {
        print_text("Setting weights for next load.\n");
        set_base_weights(static_cast<double>(i), counts);
    }
    if (knot.bead_count > 0) {
        make_one_component(knot.bead_count);
        knot.component_table[0].closed = 0;
        translate_component_range("to", 0, Vec3{0, 0, 0});
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

// ---- the command ----

static int load_with_options(const char* word1, const char* word2, const int* values, int count) {
    if (count < 2) return load_knot_file(word1, word2, count);
    if (!std::strcmp(word1, "sum")) return direct_sum(word2, values[2], values[3], count - 1);
    if (ends_with_nocase(word2, ".fa") && match_abbrev(word1, "chrom")) return load_sequence_walk(word2, values, count);
    return load_knot_file(word1, word2, count);
}

static int load_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc == 0) {
        print_trimmed_line(kLoadUsage);
        return 1;
    }
    if (internal_memory_switch(argv[1], ints[1], argc)) return 1;
    // `load 4.1' is the documented way to the table's entries: they come fitted to the view.
    if (load_with_options(argv[1], argv[2], ints, argc) && argc == 1 && table_name_to_index(argv[1]))
        fit_view_to_table_knot();
    return 1;
}

static void clear_knot_fraction() { knot_fraction = KnotFraction(); }

void register_load_commands() {
    register_command("load,laod", load_command);
    knot_events.changed_first.join(clear_knot_fraction);
}
