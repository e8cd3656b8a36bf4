// Owns the Velmora tool's knot-distance searches: the distance files, the distance-1 list, the 3-D
// path questions, the remembered pairs and the keeping of the 3-D path files. The tool itself (its
// table and scripts) belongs to the invariants layer; this file only asks it questions.
#include "velmora/knot_distances.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "construct/outside_constructor.h"
#include "core/files.h"
#include "core/output.h"
#include "core/timer.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "invariants/distance_neighbours.h"
#include "invariants/knot_distance.h"
#include "model/history.h"
#include "velmora/velmora_state.h"

namespace {

constexpr int kPanelWindowSlot = 1;  // the control panel in the window registry
std::string distance_path;           // the distance file's full path as found (for Debug)

bool safe_word_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '-';
}

// Looks a file up on the read search path without a complaint; its full path on success.
bool find_on_read_path(const char* name, std::string* path) {
    FILE* f = nullptr;
    report_found_path = 1;
    complain_on_open_failure = 0;
    int found = open_file_on_search_path(name, "rb", &f);
    report_found_path = 0;
    complain_on_open_failure = 1;
    if (!found || !f) return false;
    *path = text_buffer;
    std::fclose(f);
    return true;
}

std::string command_line_of(const std::vector<std::string>& words, char tag) {
    std::string line = "construct KnotDistance";
    for (const std::string& w : words) line += " " + w;
    return line + " % " + tag;
}

}  // namespace

std::string escape_distance_word(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (safe_word_byte(c)) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "#%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string escaped_distance_preferences() { return escape_distance_word(preferences_dir); }

int knot_distance_common_flags() {
    int flags = 0;
    if (params.Debug != 0) flags |= 2;
    if (velmora_state.distance_format == 4) flags |= 4;
    if (velmora_state.cat_rat == 1) flags |= 256;
    return flags;
}

void run_knot_distance_constructor(const std::vector<std::string>& words) {
    std::vector<std::string> all = {"KnotDistance"};
    all.insert(all.end(), words.begin(), words.end());
    construct_with_words(all);
}

// The tool writes its scene script to a stream; its lines run as a constructor's would (a line
// beginning with '%' is a protocol remark, not a command), then its own messages. A failure runs
// the error script the constructor would print instead.
static std::string capture_distance_script(bool (*write)(const std::vector<int>&, const std::string&),
                                           const std::vector<int>& ints, const std::string& path, bool* ok) {
    char* script = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&script, &size);
    if (!stream) {
        *ok = false;
        return "";
    }
    FILE* saved = distance_script_stream;
    distance_script_stream = stream;
    *ok = write(ints, path);
    std::fclose(stream);
    distance_script_stream = saved;
    std::string text = script ? std::string(script, size) : std::string();
    std::free(script);
    return text;
}

static bool write_error_script(const std::vector<int>&, const std::string& message) {
    write_distance_error_script(message, 0, nullptr, false, false);
    return true;
}

bool run_knot_distance_in_process(const std::vector<int>& ints) {
    // A 3-D question writes its side scripts into the preferences folder; the constructor route
    // is refused in secure mode, and so is this one.
    if (secure_mode && ints.size() > 2 && (ints[2] & 8)) {
        report_message("!secure mode: not running the knot distance tool");
        return false;
    }
    if (velmora_state.lzwe_file.empty() && !find_lzwe_distance_file()) {
        report_message("!Can't find knot distances file `tDistvalues3.lzwe'.");
        return false;
    }
    distance_scratch_dir = preferences_dir;
    bool ok = false;
    std::string text = capture_distance_script(knot_distance_main, ints, velmora_state.lzwe_file, &ok);
    if (ok) {
        for (const std::string& m : distance_output_lines) text += m;
    } else {
        std::string message = distance_error.empty() ? "usage" : distance_error;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        bool written = false;
        text = capture_distance_script(write_error_script, {}, message, &written);
    }
    // The scene script begins with "reset all"; the user's stopwatches and timed commands are
    // not the scene's and survive it.
    const int saved_survive = timers_survive_reset;
    timers_survive_reset = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] != '%') execute_command_line(line.c_str());
    }
    timers_survive_reset = saved_survive;
    return ok;
}

bool knot_distance_neighbours(int p, int q, int bound, std::vector<std::pair<int, int>>* out) {
    std::string error;
    if (!distance_one_neighbours(p, q, bound, out, &error)) {
        report_format("!%s", error.c_str());
        return false;
    }
    return true;
}

bool find_lzwe_distance_file() {
    std::string path;
    if (!find_on_read_path("tDistvalues3.lzwe", &path)) return false;
    velmora_state.lzwe_file = path;
    return true;
}

bool find_distance_file() {
    VelmoraState& s = velmora_state;
    if (s.distance_file.empty()) {
        const char* name = s.distance_format == 2 ? "tDistvalues3.dat" : s.distance_format == 4 ? "tDistvalues3.dat.gz" : nullptr;
        if (!name) return false;
        std::string path;
        if (!find_on_read_path(name, &path)) {
            report_message(s.distance_format == 2 ? "!Can't find knot distances file (uncompressed bitfield version)."
                                                  : "!Can't find knot distances file (compressed bitfield version).");
            return false;
        }
        distance_path = path;
        s.distance_file = escape_distance_word(path);
    }
    if (params.Debug) print_format("Using `%s' as the distances file.\n", distance_path.c_str());
    return true;
}

void choose_distance_format(const char* word) {
    int format = 0;
    if (match_abbrev(word, "comp")) format = 4;
    else if (match_abbrev(word, "uncomp")) format = 2;
    if (!format) {
        report_message("!Unknown option, use one of: comp  uncomp");
        return;
    }
    velmora_state.distance_format = format;
    velmora_state.distance_file.clear();
}

static int gcd_of(int a, int b) {
    a = std::abs(a), b = std::abs(b);
    while (b) {
        int r = a % b;
        a = b, b = r;
    }
    return a;
}

// The knots one crossing change from N(A/B): in legacy form the constructor answers with a
// "distances" line that fills the list; in process the list is filled here from the same table,
// as that line would fill it (index 0, the pairs in the tool's order).
bool find_distance_one_knots() {
    VelmoraState& s = velmora_state;
    if (!s.distance_list) s.distance_list = std::make_shared<FractionList>();
    if (gcd_of(s.A, s.B) != 1) {
        report_message("!A and B must be co-prime");
        return false;
    }
    if (s.A % 2 == 0) {
        report_message("!A must be odd");
        return false;
    }
    if (!find_distance_file()) return false;
    if (s.A == s.last_distance_pair[0] && s.B == s.last_distance_pair[1]) return true;
    int flags = knot_distance_common_flags();
    std::vector<std::string> words = {std::to_string(kDistanceGuard), std::to_string(s.A), std::to_string(s.B),
                                      s.distance_file, escaped_distance_preferences(), std::to_string(flags)};
    std::string line = command_line_of(words, 'A');
    print_format("A: %s\n", line.c_str());
    if (s.legacy) {
        run_knot_distance_constructor(words);
        s.last_distance_pair[0] = s.A, s.last_distance_pair[1] = s.B;
        return true;
    }
    print_format("%s\n", line.c_str());
    if (!run_knot_distance_in_process({s.A, s.B, flags})) return false;
    std::vector<std::pair<int, int>> pairs;
    if (!knot_distance_neighbours(s.A, s.B, 0, &pairs)) return false;
    FractionList& list = *s.distance_list;
    list.index = 0;
    list.count = int(pairs.size());
    list.first.clear(), list.second.clear();
    for (const auto& pq : pairs) list.first.push_back(pq.first), list.second.push_back(pq.second);
    s.last_distance_pair[0] = s.A, s.last_distance_pair[1] = s.B;
    return true;
}

// Words after "3drpath": NK [NB]; "neighbours" P Q; "shortest" A B [Z V]. An absent NB is 0, which
// the tool reads as its 5 beads; absent Z and V are 0 with flag 64 telling the tool so.
void find_neighbours_and_shortest_paths(char argv[][kWordSize], int* ints, int nargs) {
    VelmoraState& s = velmora_state;
    if (!find_distance_file()) {
        report_message("!no way!");
        return;
    }
    int flags = 8 | knot_distance_common_flags();
    if (s.dist_graph == 1) flags |= 128;
    std::string guard = std::to_string(kDistanceGuard), file = s.distance_file, prefs = escaped_distance_preferences();
    auto num = [](int v) { return std::to_string(v); };
    const char* w2 = nargs >= 1 ? argv[2] : "";
    std::vector<std::string> words;
    std::vector<int> values;
    char tag = 'C';
    std::string suffix;
    if (nargs <= 2) {
        int nk = ints[1], nb = ints[2];
        words = {guard, num(nk), num(nb), file, prefs, num(flags)};
        values = {nk, nb, flags};
        suffix = "1";
    } else if (match_abbrev(w2, "neighbours")) {
        flags |= 16;
        int p = ints[2], q = ints[3];
        words = {guard, num(p), num(q), file, prefs, num(flags)};
        values = {p, q, flags};
        suffix = "2";
    } else if (match_abbrev(w2, "shortest")) {
        flags |= 32;
        if (nargs == 3) flags |= 64;
        int a = ints[2], b = ints[3], z = nargs >= 5 ? ints[4] : 0, v = nargs >= 5 ? ints[5] : 0;
        words = {guard, num(a), num(b), file, prefs, num(flags), num(z), num(v), "0"};
        values = {a, b, flags, z, v, 0};
        suffix = "3";
    } else {
        return;
    }
    std::string line = command_line_of(words, tag) + suffix;
    print_format("C: %s\n", line.c_str());
    if (!s.legacy) {
        print_format("%s\n", line.c_str());
        run_knot_distance_in_process(values);
        return;
    }
    history_add_command(line.c_str());
    const int saved_survive = timers_survive_reset;
    timers_survive_reset = 1;  // as in the in-process run: the scene's reset spares the user's timers
    run_knot_distance_constructor(words);
    timers_survive_reset = saved_survive;
}

void path_to_unknot() {
    std::string line = format_to_string("lumo 3dr short %d %d 1 1", velmora_state.A, velmora_state.B);
    execute_command_line(line.c_str());
}

static KnotDistanceHooks distance_hooks;
void install_knot_distance_hooks(const KnotDistanceHooks& hooks) { distance_hooks = hooks; }

void remember_3d_path(int A, int B, int Z, int V) {
    if (!graphics_enabled) return;
    VelmoraState& s = velmora_state;
    for (const auto& r : s.remembered_paths)
        if (r.A == A && r.B == B && r.Z == Z && r.V == V) return;
    int slot = s.remembered_count;
    if (s.remembered_count >= 6) {
        for (int k = 0; k < 5; k++) {
            auto& to = s.remembered_paths[k];
            const auto& from = s.remembered_paths[k + 1];
            to.A = from.A, to.B = from.B, to.Z = from.Z, to.V = from.V;
        }
        slot = 5;
    }
    auto& r = s.remembered_paths[slot];
    r.A = A, r.B = B, r.Z = Z, r.V = V;
    for (auto& rec : s.remembered_paths)
        if (rec.A != 0) {
            rec.button_shown = true;
            std::snprintf(rec.label, sizeof rec.label, "%d/%d <> %d/%d", rec.A, rec.B, rec.Z, rec.V);
        }
    s.remembered_count++;
    if (distance_hooks.remembered_paths_changed) distance_hooks.remembered_paths_changed();
    request_window_redisplay(kPanelWindowSlot);
}

void rerun_remembered_path(int id) {
    if (id < 0 || id > 5) return;
    const auto& r = velmora_state.remembered_paths[id];
    std::string line = format_to_string("velmora 3drp short %d %d %d %d", r.A, r.B, r.Z, r.V);
    execute_command_line(line.c_str());
}

// Moves one file; rename cannot cross file systems, so there the bytes are copied and the
// original removed only once the copy is whole.
static bool move_file(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = create_file_exclusively(to);
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[8192];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = ok && std::fwrite(buffer, 1, n, out) == n;
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::remove(to.c_str());
        return false;
    }
    return std::remove(from.c_str()) == 0;
}

// Keeps the files of a 3-D path ("__3drp_" in the working folder) in the preferences folder.
static void copy_3d_path_files() {
    if (secure_mode) {
        report_message("!secure mode: not moving the 3-D path files");
        return;
    }
    if (preferences_dir.empty()) {
        report_message("!no preferences folder to keep the 3-D path files in");
        return;
    }
    DIR* dir = opendir(".");
    if (!dir) {
        report_message("!can't read the working folder");
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (std::strncmp(e->d_name, "__3drp_", 7) == 0) names.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        std::string to = preferences_dir + (preferences_dir.back() == '/' ? "" : "/") + name;
        if (!move_file(name, to)) report_format("!can't move `%s' to `%s'", name.c_str(), to.c_str());
    }
}

void save_reaction_paths(char argv[][kWordSize], int* ints, int argc) {
    if (argc < 2) {
        print_text("!Choose one of: copy memo\n");
        return;
    }
    for (int k = 2; k <= argc; k++) {
        if (match_abbrev(argv[k], "copy")) {
            copy_3d_path_files();
        } else if (match_abbrev(argv[k], "memo")) {
            // words k+1 .. k+4 (the integer of word w is ints[w - 1]); missing words read as 0
            int v[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; j++)
                if (k + 1 + j <= argc) v[j] = ints[k + j];
            remember_3d_path(v[0], v[1], v[2], v[3]);
            k += 4;
        }
    }
}
