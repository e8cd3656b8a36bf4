// The five Velmora zoos: what each cell of the zoo grid shows, what a click on it sets, paging
// and kinds, and the zangle look-up of a knot by its fraction. The grid itself lives above.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "dynamics/relax.h"
#include "io/plain_load.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "tangles/tangle_calculator.h"
#include "velmora/conway_fractions.h"
#include "velmora/knot_distances.h"
#include "velmora/velmora_state.h"

namespace {

VelmoraZooHooks zoo_hooks;
std::string cell_label;

void set_label(const std::string& text) {
    cell_label = text;
    std::snprintf(text_buffer, sizeof text_buffer, "%s", text.c_str());
}

void refresh_sliders() { request_controls_refresh(); }
void show_distance_buttons(bool shown) {
    if (zoo_hooks.show_distance_buttons) zoo_hooks.show_distance_buttons(shown);
}

// A table name becomes a word of a load command and a file name: only plain names may, so that
// a table cannot add commands (';'), quotes or folders to what runs.
bool plain_table_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_.*^-", c)) return false;
    return true;
}

ConwayFractionTable& current_table() { return velmora_state.conway_tables[velmora_state.conway_index == 1 ? 1 : 0]; }

// N(p/q): the rational tangle p/q closed by the numerator.
void build_rational(int p, int q, int closure) {
    tangle_calc_fraction(p, q);
    tangle_calc_apply(closure);
}

void take_picked_values() {
    execute_command_line("delete all");
    params.vscale = velmora_state.tube_scale;
    params.cyl_rad = velmora_state.tube_radius;
}

}  // namespace

void install_velmora_zoo_hooks(const VelmoraZooHooks& hooks) { zoo_hooks = hooks; }
std::string zoo_cell_label() { return cell_label; }

void velmora_load_zoo(int mode) {
    VelmoraState& s = velmora_state;
    if (!zoo_hooks.distance_buttons_exist || !zoo_hooks.distance_buttons_exist()) {
        report_message("!something is wrong!");
        return;
    }
    relaxation_running = 0;
    for (const char* line : {"sphere off", "colour off", "txt init", "select off", "scenery off", "mode s"})
        execute_command_line(line);
    s.tube_scale = params.vscale;
    s.tube_radius = params.cyl_rad;
    request_interaction_mode(0);
    execute_command_line("string");
    s.zoo_mode = mode;
    show_distance_buttons(false);
    int first = 0;
    switch (mode) {
        case 0:
        case 1:
            if (read_conway_fraction_table() == 0) return;
            s.zoo_target = mode;
            first = s.zoo_page_start[mode] + 1;
            break;
        case 2:
        case 3: {
            create_fraction_lists();
            FractionList* list = mode == 2 ? s.tangle_zoo_1.get() : s.tangle_zoo_2.get();
            list->indexed = 1;
            if (!build_tangle_zoo(list, s.zoo_size * s.zoo_size)) return;
            first = list->index + 1;
            break;
        }
        case 4:
            if (!find_distance_one_knots()) return;
            create_fraction_lists();
            first = s.distance_list->index + 1;
            break;
        default: return;
    }
    if (zoo_hooks.show_zoo) zoo_hooks.show_zoo(first, s.zoo_size, s.zoo_size, 3);
}

// Up (id 0) and down (id 1) by one page; an indexed list has no end, a received one stops at it.
void page_zoo(int id) {
    VelmoraState& s = velmora_state;
    int page = s.zoo_size * s.zoo_size;
    int step = id == 0 ? -page : page;
    if (s.zoo_mode >= 2 && s.zoo_mode <= 4) {
        FractionList* list = s.zoo_mode == 2 ? s.tangle_zoo_1.get() : s.zoo_mode == 3 ? s.tangle_zoo_2.get() : s.distance_list.get();
        if (list) {
            if (!list->indexed && !(list->index + step < list->count)) step = 0;
            list->index = std::max(list->index + step, 0);
        }
        velmora_load_zoo(s.zoo_mode);
        return;
    }
    int target = s.zoo_target == 1 ? 1 : 0;
    int& start = s.zoo_page_start[target];
    start = std::max(std::min(start + step, current_table().count - step), 0);
    velmora_load_zoo(target);
}

void set_zoo_kind() {
    VelmoraState& s = velmora_state;
    for (int& start : s.zoo_page_start) start = 0;
    if (s.zoo_kind == 1) s.conway_index = 0;
    if (s.zoo_kind == 2) s.conway_index = 1;
}

// Cell n (from 1) of a table zoo shows entry (n - 1) mod count; a click sets A/B or Z/V.
void build_knot_from_conway_fraction(int n, int select) {
    VelmoraState& s = velmora_state;
    if (n < 1) return;
    if (s.zoo_mode >= 2) {
        build_tangle_zoo_knot(n, select);
        return;
    }
    ConwayFractionTable& table = current_table();
    if (table.count < 1) return;
    int k = (n - 1) % table.count;
    const ConwayFraction& e = table.entries[size_t(k)];
    set_label(format_to_string("%d: %s   %d/%d\n", k, e.display_name.c_str(), e.p, e.q));
    if (select == 1) {
        print_text(cell_label.c_str());
        take_picked_values();
        if (s.zoo_target == 0) {
            s.A = e.p, s.B = e.q;
        } else if (s.zoo_target == 1) {
            s.Z = e.p, s.V = e.q;
        } else {
            report_assertion_failure("!Impossible (or at least extremely unlikely) situation.", __LINE__, __FILE__);
            return;
        }
        velmora_parameters_changed();
        refresh_sliders();
        return;
    }
    if (s.cat_rat != 2) {
        params.vscale = 0.35;
        params.cyl_rad = 0.9;
        knot.bead_count = 0;
        knot.component_count = 0;
        if (plain_table_name(e.name)) {
            complain_on_open_failure = 0;
            load_knot_file_plain(e.name.c_str());
            complain_on_open_failure = 1;
        }
        // The mark says the file shows the mirror image of p/q; N(p/q) built here needs no reflection.
        if (knot.component_count == 0) {
            params.cyl_rad = 0.4;
            build_rational(e.p, e.q, 'N');
        } else if (e.mirrored) {
            scale_knot(0, "", 3, 1, 1, -1);
        }
    } else {
        params.cyl_rad = 0.4;
        build_rational(e.p, e.q, 'N');
    }
}

// Cells of the tangle zoos (modes 2, 3) and of the distance-1 zoo (mode 4).
void build_tangle_zoo_knot(int n, int select) {
    VelmoraState& s = velmora_state;
    if (n < 1) return;
    int i = n - 1;
    FractionList* list = nullptr;
    int* target_p = nullptr;
    int* target_q = nullptr;
    int closure = '.';
    switch (s.zoo_mode) {
        case 2: list = s.tangle_zoo_1.get(), target_p = &s.f1, target_q = &s.g1; break;
        case 3: list = s.tangle_zoo_2.get(), target_p = &s.f2, target_q = &s.g2; break;
        case 4:
            show_distance_buttons(true);
            create_fraction_lists();
            list = s.distance_list.get();
            list->current = i;
            target_p = &s.Z, target_q = &s.V, closure = 'N';
            break;
        default: report_assertion_failure("!Impossible (or at least extremely unlikely) situation.", __LINE__, __FILE__); return;
    }
    if (!list) {
        report_message("!ctsfrz: null");
        return;
    }
    if (list->indexed) i -= list->index;
    if (i < 0 || i >= list->count || i >= int(list->first.size())) {
        execute_command_line("delete all");
        set_label("---");
        report_message("!index out of bounds.");
        return;
    }
    int p = list->first[size_t(i)], q = list->second[size_t(i)];
    set_label(format_to_string("%d: %s %d/%d", list->indexed ? i + list->index + 1 : i + 1, fraction_name(p, q).c_str(), p, q));
    if (select == 0) {
        params.cyl_rad = 0.4;
        build_rational(p, q, closure);
        return;
    }
    *target_p = p, *target_q = q;
    take_picked_values();
    velmora_parameters_changed();
    refresh_sliders();
    if (!list->indexed) velmora_solve();
}

void step_distance_one_zoo(int id) {
    FractionList* list = velmora_state.distance_list.get();
    if (!list) return;
    if (list->count < 1) {
        report_message("!Absurd size for distance 1 zoo!");
        return;
    }
    // The step is always through the distance-1 list, whichever zoo was opened last.
    velmora_state.zoo_mode = 4;
    int count = list->count;
    build_tangle_zoo_knot((((count + id + list->current) % count) + count) % count + 1, 1);
}

// zangle (P/Q): the knot the current table names for P/Q, by the load command. A marked entry's
// file shows the mirror image of P/Q, so the loaded knot is reflected as the zoo cells are.
void load_knot_by_fraction_text(const char* text) {
    int p = 0, q = 0;
    std::string name;
    const ConwayFraction* entry = nullptr;
    if (std::sscanf(text, "(%d/%d)", &p, &q) == 2) {
        name = fraction_name(p, q);
        const ConwayFractionTable& table = current_table();
        for (int k = 0; k < table.count && !entry; ++k)
            if (table.entries[size_t(k)].p == p && table.entries[size_t(k)].q == q) entry = &table.entries[size_t(k)];
    }
    std::fprintf(stderr, "%s -> %d %d, %s\n", text, p, q, name.c_str());
    std::fflush(stderr);
    if (entry && !plain_table_name(entry->name)) {
        report_format("!the fraction table names `%s', which is not a plain knot name", name.c_str());
        return;
    }
    std::string file = entry ? entry->name : name;
    bool loaded = entry && entry->mirrored && file_exists_on_search_path(file.c_str());
    std::string line = format_to_string("load %s\n", file.c_str());
    execute_command_line(line.c_str());
    if (entry && entry->mirrored && loaded) execute_command_line("refl z");
}
