// Owns the movies (the map, the current movie) and their players on the idle slot. The players
// hold the playing movie and their own frame numbers, so no option can leave them outside its frames.
#include "io/movie.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "io/native_knot.h"
#include "io/tween.h"
#include "model/knot_arrays.h"

static bool select_movie(const std::string& name);
static void finish_movie();
static void clear_movies();

namespace {

MovieHooks hooks = {};
std::map<std::string, Movie> movie_map;  // byte-wise name order
Movie* current_movie = nullptr;
int movie_counter = 0;

// The player's own state: the movie it plays (a node of movie_map, which only clear_movies and a
// replacing new remove, and both stop playback first) and its frame numbers in that movie.
struct Player {
    Movie* movie = nullptr;
    std::string name;            // playing_movie_name: empty when none plays
    size_t play_position = 0;    // forward: the frame shown next; tween: the frame interpolated from
    size_t tween_target = 1;     // tween: the frame interpolated towards
    size_t reverse_position = 0; // reverse: the frame shown next is the one before it
    double last_frame_time = 0;
    double frame_time = 0;
    Knot movie_knot;             // the tween's interpolated knot
    TweenPair pair;              // the points of the pair being tweened
    bool pair_ready = false;     // pair holds play_position -> tween_target
} player;

void set_idle(void (*callback)()) {
    if (hooks.set_idle_callback) hooks.set_idle_callback(callback);
}

// Stops playback without running anything.
void stop_playback() {
    if (player.movie) set_idle(nullptr);
    player.movie = nullptr;
    player.name.clear();
}

void draw_frame_now() {
    if (command_exists("disp")) execute_command_line("disp t");
    else draw_view_window_now();
}

bool frame_due(double now) { return now - player.last_frame_time >= player.frame_time; }

void forward_player() {
    if (!player.movie) return;
    const double now = elapsed_seconds();
    if (!frame_due(now)) return;
    std::vector<Knot>& frames = player.movie->frames;
    if (player.play_position < frames.size()) {
        frames[player.play_position].copyToGlobalKnot();
        knot_changed();
        draw_frame_now();
    }
    player.last_frame_time = now;
    if (++player.play_position >= frames.size()) finish_movie();
}

void reverse_player() {
    if (!player.movie) return;
    const double now = elapsed_seconds();
    if (!frame_due(now)) return;
    std::vector<Knot>& frames = player.movie->frames;
    player.reverse_position = std::min(player.reverse_position, frames.size());
    if (player.reverse_position > 0) {
        frames[--player.reverse_position].copyToGlobalKnot();
        knot_changed();
        draw_frame_now();
    }
    player.last_frame_time = now;
    if (player.reverse_position == 0) finish_movie();
}

// The knot moves from frame a to frame b: each point is (1 - p) a + p b, p the elapsed fraction
// of the frame time. The last frame itself is never drawn exactly.
void tween_player() {
    if (!player.movie) return;
    const double now = elapsed_seconds();
    std::vector<Knot>& frames = player.movie->frames;
    if (frame_due(now)) {
        player.play_position++;
        player.tween_target++;
        player.last_frame_time = now;
        player.pair_ready = false;
        if (player.tween_target >= frames.size()) {
            finish_movie();
            return;
        }
    }
    const Knot& a = frames[player.play_position];
    const Knot& b = frames[player.tween_target];
    const double p = (now - player.last_frame_time) / player.frame_time;
    if (p < 0 || p > 1) {
        print_format("bad p of %.2f  %d-->%d\n", p, static_cast<int>(a.id), static_cast<int>(b.id));
        return;
    }
    // The pair's configuration is checked once, when it begins; each frame is then one pass.
    if (!player.pair_ready && !(player.pair_ready = player.pair.begin(player.movie_knot, a, b))) {
        report_message("!tween failure!!");
        finish_movie();
        return;
    }
    player.pair.write_current(player.movie_knot, a, b, p);
    knot_changed();
    draw_frame_now();
}

bool start_playing(bool reverse) {
    Movie& m = *current_movie;
    if (m.frames.size() < 2) {
        report_message("!movie needs at least 2 frames");
        return false;
    }
    const double frame_time = m.total_time / static_cast<double>(m.frames.size());
    void (*callback)() = reverse ? reverse_player : m.tween ? tween_player : forward_player;
    if (!reverse && m.tween && frame_time <= 0) {
        report_formatted_double("!bad value of %f for seconds per frame!", frame_time);
        return false;
    }
    stop_playback();  // another movie's playback ends without its atend command
    player.movie = &m;
    player.name = m.name;
    player.frame_time = frame_time;
    player.last_frame_time = elapsed_seconds() - 999999.99;
    player.play_position = 0;
    player.tween_target = 1;
    player.reverse_position = m.frames.size();
    if (callback == tween_player) {
        player.movie_knot = m.frames[0];
        player.pair_ready = false;
        player.last_frame_time = elapsed_seconds();
    }
    set_idle(callback);
    return true;
}

void load_movie(const char* file, const char* name_word, int count) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(file, "rb", &f)) return;
    print_format("loading movie %s\n", file);
    Movie m;
    for (;;) {
        // Only blank bytes left (the end mark's newlines): the movie ends without a message.
        int c;
        while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
        }
        if (c == EOF) break;
        std::ungetc(c, f);
        m.frames.emplace_back();
        KnotFileMessageHook notes = knot_file_message_hook;
        knot_file_message_hook = nullptr;  // a refusal gives its reason once, below
        int read = Knot::readNativeFile(f, m.frames.back());
        knot_file_message_hook = notes;
        if (!read) {
            // A damaged frame (a NaN bead above all) would reach the knot at `movie show': the
            // movie is refused whole and the movies held stay as they were.
            std::fclose(f);
            report_format("!movie `%s' not loaded: frame %d: %s", file, static_cast<int>(m.frames.size()),
                          native_knot_read_problem().c_str());
            return;
        }
    }
    std::fclose(f);
    if (m.frames.size() < 2) {
        report_formatted_string("!movie `%s' needs at least two frames", file);
        return;
    }
    print_format("movie `%s' read with %d frames\n", file, static_cast<int>(m.frames.size()));
    m.name = count == 3 ? name_word : "movie";
    if (m.name == player.name) {
        report_formatted_string("!a movie named `%s' is currently playing", m.name.c_str());
        return;
    }
    movie_map[m.name] = std::move(m);
}

void list_movies() {
    for (auto& entry : movie_map) {
        Movie& m = entry.second;
        std::string ids = "too few frames";
        if (m.frames.size() >= 2) {
            uint32_t largest = 0;
            for (const Knot& k : m.frames) largest = std::max(largest, k.id);
            ids = std::to_string(m.frames.front().id) + ":" + std::to_string(largest);
        }
        print_format("%s:   %s  %lu  %d  %.1f\n", m.name.c_str(), ids.c_str(), static_cast<unsigned long>(m.frames.size()),
                     m.tween ? 1 : 0, m.total_time);
    }
}

void print_times(const Movie& m) {
    const double per_frame = m.frames.empty() ? 0.0 : m.total_time / static_cast<double>(m.frames.size());
    print_format("time set to %.1fs (frame time %.1fs)\n", m.total_time, per_frame);
}

void new_movie(char argv[][260], int* ints, double* doubles, int count) {
    Movie m;
    if (count >= 2) m.name = argv[2];
    else m.name = "m" + std::to_string(movie_counter++);
    if (count >= 3) m.total_time = doubles[2];
    if (count >= 4) m.tween = ints[3] != 0;
    if (m.name == player.name) stop_playback();  // its frames are about to go
    const std::string name = m.name;
    movie_map[name] = std::move(m);
    select_movie(name);
}

uint64_t clear_movies_on_reset(uint64_t value) {
    clear_movies();
    return value;
}

}  // namespace

void install_movie_hooks(const MovieHooks& h) { hooks = h; }

static bool select_movie(const std::string& name) {
    if (movie_map.empty()) {
        print_text("no movies loaded\n");
        return false;
    }
    auto it = name.empty() ? movie_map.begin() : movie_map.find(name);
    if (it == movie_map.end()) {
        report_formatted_string("!movie `%s' not found", name.c_str());
        return false;
    }
    current_movie = &it->second;
    return true;
}

static void clear_movies() {
    stop_playback();
    movie_map.clear();
    current_movie = nullptr;
    player.movie_knot = Knot();
    movie_counter = 0;
}

// Ends playback of the playing movie: the idle slot is cleared, then its atend command runs.
static void finish_movie() {
    std::string command = player.movie ? player.movie->atend_command : std::string();
    stop_playback();
    if (!command.empty()) execute_command_line(command.c_str());
}

static int movie_command(char argv[][260], int* ints, double* doubles, unsigned char*, int argc) {
    if (!graphics_enabled) return 1;
    const char* option = argument_word(argv, 1, argc);
    const char* word2 = argument_word(argv, 2, argc);
    const char* word3 = argument_word(argv, 3, argc);
    if (!std::strcmp(option, "load")) {
        load_movie(word2, word3, argc);
    } else if (!std::strcmp(option, "set")) {
        select_movie(word2);
    } else if (!std::strcmp(option, "show")) {
        if (!current_movie) {
            print_text("no current movie\n");
            return 1;
        }
        int n = ints[1];
        if (n < 1 || n > static_cast<int>(current_movie->frames.size())) {
            report_formatted_int("!invalid frame number %d", n);
            return 1;
        }
        current_movie->frames[n - 1].copyToGlobalKnot();
        knot_changed();
        request_view_redisplay();
    } else if (!std::strcmp(option, "play") || !std::strcmp(option, "rplay")) {
        if (select_movie(word2)) start_playing(option[0] == 'r');
    } else if (!std::strcmp(option, "list")) {
        list_movies();
    } else if (!std::strcmp(option, "clist")) {
        if (movie_map.empty()) {
            print_text("none\n");
        } else {
            std::string names;
            for (auto& entry : movie_map) names += (names.empty() ? "" : " ") + entry.first;
            print_format("%s\n", names.c_str());
        }
    } else if (!std::strcmp(option, "atend")) {
        if (!select_movie(word2)) return 1;
        // A knot file's command line may store nothing that runs later.
        if (file_command_mode) {
            report_message("!secure mode: no atend command from a knot file");
            return 1;
        }
        current_movie->atend_command = word3;
        if (params.verbose >= 2) print_format("set atend to `%s'\n", word3);
    } else if (!std::strcmp(option, "time") || !std::strcmp(option, "ftime")) {
        if (!select_movie(word2)) return 1;
        Movie& m = *current_movie;
        m.total_time = option[0] == 't' ? doubles[2] : doubles[2] * static_cast<double>(m.frames.size());
        print_times(m);
    } else if (!std::strcmp(option, "tween")) {
        if (select_movie(word2)) current_movie->tween = doubles[2] != 0;
    } else if (!std::strcmp(option, "init")) {
        set_idle(nullptr);
        clear_movies();
    } else if (!std::strcmp(option, "stop")) {
        stop_playback();
        set_idle(nullptr);
    } else if (!std::strcmp(option, "new")) {
        new_movie(argv, ints, doubles, argc);
    } else if (!std::strcmp(option, "add")) {
        if (!current_movie) {
            print_text("no current movie\n");
        } else if (knot.component_count == 0) {
            report_message("!nothing to add");
        } else {
            current_movie->frames.emplace_back();
            current_movie->frames.back().copyFromGlobalKnot();
        }
    } else if (!std::strcmp(option, "save")) {
        if (!select_movie(word3)) return 1;
        std::vector<Knot*> knots;
        knots.reserve(current_movie->frames.size());
        for (Knot& k : current_movie->frames) knots.push_back(&k);
        write_knots_to_file(word2, knots.data(), knots.size());
    } else {
        report_formatted_string("!unknown option `%s'", option);
    }
    return 1;
}

static int anout_command(char argv[][260], int*, double*, unsigned char*, int argc) {
    write_anim_file(argument_word(argv, 1, argc), argc);
    return 1;
}

void register_movie_commands() {
    register_command("movie", movie_command);
    register_command("anout", anout_command);
    register_reset_hook(clear_movies_on_reset, "movies");
}
