// The wavefront form's point and face lines of a smooth tube: its faces counted from the path, its
// points from the tube geometry (mesh/tube_frames) a window of rings at a time, each window's lines
// made on the worker threads and written in order while the next is framed; and the face lines the
// drawn passes' hooks share. Includes nothing that draws. Owns the line framing of the hooks.
#include "export/wavefront_tubes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/parameters.h"
#include "export/mesh_text.h"
#include "export/stl_mesh_writer.h"
#include "export/wavefront_export.h"
#include "mesh/ring_tables.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_settings.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"

WavefrontLines wavefront_lines;
int wavefront_whole_passes = 1;
int wavefront_direct_meshing = 1;

namespace {

// A line's prefix and suffix (a few bytes each) copied as one fixed-size block: a copy of a length
// known only at run time was a library call per line. Past the text the block's bytes are of no
// meaning; the line's room holds `most' bytes more than its text. Longer ends are copied as they
// are.
struct LineEnds {
    static constexpr size_t kBlock = 16;
    char prefix[kBlock] = {}, suffix[kBlock] = {};
    const std::string &long_prefix, &long_suffix;
    size_t before, after, most;
    bool fixed;
    LineEnds(const std::string& p, const std::string& s)
        : long_prefix(p), long_suffix(s), before(p.size()), after(s.size()), most(p.size() + s.size() + 2 * kBlock),
          fixed(p.size() <= kBlock && s.size() <= kBlock) {
        if (!fixed) return;
        std::memcpy(prefix, p.data(), before);
        std::memcpy(suffix, s.data(), after);
    }
    char* put_prefix(char* q) const {
        if (QX_MESH_LIKELY(fixed)) std::memcpy(q, prefix, kBlock);
        else std::memcpy(q, long_prefix.data(), before);
        return q + before;
    }
    char* put_suffix(char* q) const {
        if (QX_MESH_LIKELY(fixed)) std::memcpy(q, suffix, kBlock);
        else std::memcpy(q, long_suffix.data(), after);
        return q + after;
    }
};

// Faces from..to-1, all before the last ring (see the hook): a = k + 1 and d = a + n, and the
// other two corners one more, except on a ring's last column, where they go back to the ring's
// first a and d. The indices are counted up in text; a face's other two corners are the next
// face's a and d, so only those two are counted.
void put_ring_face_lines(MeshText& t, long from, long to, int n) {
    const WavefrontLines& w = wavefront_lines;
    const LineEnds ends(w.face_prefix, w.face_suffix);
    DecimalCounter a, d, ring_a, ring_d;
    long c = from % n;
    a.set(from + 1);
    d.set(from + 1 + n);
    ring_a.set(from - c + 1);
    ring_d.set(from - c + 1 + n);
    const size_t most = ends.most + 4 * (sizeof a.text + 1) + 1;
    for (long k = from; k < to; k++) {
        if (c == 0) {
            ring_a = a;
            ring_d = d;
        }
        const bool last_column = c + 1 == n;
        t.write_with(most, [&](char* q) {
            char* start = q;
            q = ends.put_prefix(q);
            q = a.put(q);
            *q++ = ' ';
            q = d.put(q);
            *q++ = ' ';
            a.next();
            d.next();
            q = (last_column ? ring_d : d).put(q);
            *q++ = ' ';
            q = (last_column ? ring_a : a).put(q);
            q = ends.put_suffix(q);
            *q++ = '\n';
            return q - start;
        });
        c = last_column ? 0 : c + 1;
    }
}

}  // namespace

int wavefront_polygon_total() {
    const WavefrontLines& w = wavefront_lines;
    return w.polygons > 0 ? w.polygons : params.nsegments * knot.bead_count * params.ncurve;
}

// Face k's corners a, d, cc, b (see wavefront_face_hook) and its line.
void put_wavefront_face_line(MeshText* t, FILE* f, int k, int n, int total) {
    const WavefrontLines& w = wavefront_lines;
    int c = k % n, s = k - c;
    int a = k + 1, b = s + (c + 1) % n + 1, cc, d;
    if (k < total - n) {
        cc = b + n;
        d = a + n;
    } else if (w.open && w.polygons > 0) {
        cc = total + (c + 1) % n + 1;
        d = total + c + 1;
    } else {
        cc = (c + 1) % n + 1;
        d = c + 1;
    }
    // Corners in the order a, d, cc, b: counter-clockwise seen from outside the tube (the ring's
    // positions run the other way round the tube's direction), so the face normals point outwards.
    if (t) {
        const int corners[4] = {a, d, cc, b};
        t->text(w.normals ? "f " : w.face_prefix.c_str());
        for (int i = 0; i < 4; i++) {
            if (i) t->chr(' ');
            t->integer(corners[i]);
            if (w.normals) {
                t->text("//");
                t->integer(corners[i]);
            }
        }
        if (!w.normals) t->text(w.face_suffix.c_str());
        t->chr('\n');
    } else if (w.normals) {
        std::fprintf(f, "f %d//%d %d//%d %d//%d %d//%d\n", a, a, d, d, cc, cc, b, b);
    } else {
        std::fprintf(f, "%s%d %d %d %d%s\n", w.face_prefix.c_str(), a, d, cc, b, w.face_suffix.c_str());
    }
}

int wavefront_face_ring_size() {
    const WavefrontLines& w = wavefront_lines;
    return w.polygons > 0 ? w.nseg : (params.nsegments > 0 ? params.nsegments : 1);
}

// Face piece p of a face pass over `polygons` polygons.
void put_wavefront_face_piece(MeshText& t, long p, int polygons, int n, int total) {
    const long end = (p + 1) * kWavefrontLinesPerPiece < polygons ? (p + 1) * kWavefrontLinesPerPiece : polygons;
    long k = p * kWavefrontLinesPerPiece;
    if (wavefront_whole_passes && !wavefront_lines.normals && n > 0) {
        const long ring_end = end < total - n ? end : total - n;
        if (k < ring_end) put_ring_face_lines(t, k, ring_end, n);
        if (k < ring_end) k = ring_end;
    }
    for (; k < end; k++) put_wavefront_face_line(&t, nullptr, static_cast<int>(k), n, total);
}

long wavefront_face_pieces(int polygons) { return (polygons + kWavefrontLinesPerPiece - 1) / kWavefrontLinesPerPiece; }

void write_wavefront_face_lines(MeshText& out, int polygons) {
    params.npoly = polygons;  // where the pass would leave it
    if (polygons <= 0) return;
    const int n = wavefront_face_ring_size(), total = wavefront_polygon_total();
    auto piece = [&](MeshText& t, long p) { put_wavefront_face_piece(t, p, polygons, n, total); };
    write_pieces_in_order(out, wavefront_face_pieces(polygons), piece);
}

namespace {

// Rings a window holds: a window's point lines are made while the next window is framed.
constexpr int kWindowRings = 16384;

// A point line as the point hook writes it into the buffer, and its normal line after it.
void put_point_line(MeshText& t, const Vec3& p, const Vec3& n, bool normals) {
    const WavefrontLines& w = wavefront_lines;
    t.point(w.point_prefix.c_str(), &p.x, w.point_suffix.c_str());
    t.chr('\n');
    if (normals) t.point("vn ", &n.x, "\n");
}

// The point lines of a ring turned by offset: face i of a band from it has first corner u = i +
// offset (mod n). Without normals each line is made in one go, the prefix and suffix copied from
// where they are (the bytes of put_point_line).
void put_ring_lines(MeshText& t, const Vec3* points, const Vec3* normals, int n, int offset, bool with_normals) {
    if (with_normals) {
        for (int i = 0, u = offset % n; i < n; i++, u = u + 1 == n ? 0 : u + 1)
            put_point_line(t, points[u], normals[u], true);
        return;
    }
    const WavefrontLines& w = wavefront_lines;
    PointLineForm form;
    if (form.set(w.point_prefix.data(), w.point_prefix.size(), (w.point_suffix + "\n").data(), w.point_suffix.size() + 1)) {
        // The ring from its seam: two runs of points.
        const int u = offset % n;
        t.point_lines(points + u, n - u, form);
        t.point_lines(points, u, form);
        return;
    }
    const LineEnds ends(w.point_prefix, w.point_suffix);
    const size_t most = ends.most + 3 * kMeshNumberRoom + 3;
    for (int i = 0, u = offset % n; i < n; i++, u = u + 1 == n ? 0 : u + 1) {
        const Vec3& p = points[u];
        t.write_with(most, [&](char* q) {
            char* start = q;
            q = ends.put_prefix(q);
            q = put_mesh_numbers(q, p.x, p.y, p.z);
            q = ends.put_suffix(q);
            *q++ = '\n';
            return q - start;
        });
    }
}

// The point hook's progress texts for faces from .. to-1: at every 102nd.
void point_progress(long from, long to, int total) {
    for (long k = (from + 101) / 102 * 102; k < to; k += 102) print_percentage(static_cast<int>(k + 1), total);
}

struct PointWriting {
    MeshText* out;
    bool normals;
    long faces = 0;  // written so far (the windows' thread's until the tube is built)
    std::atomic<long> made{0};  // the same, for the caller's thread between windows
    long shown = 0;  // faces whose progress the caller's thread has shown
    int total = 0;
    // Between windows, on the caller's thread: the progress of the windows written so far (the
    // same percentages in the same order as a window at a time), and the interrupt.
    static bool go_on(void* context) {
        PointWriting& w = *static_cast<PointWriting*>(context);
        const long made = w.made.load(std::memory_order_acquire);
        point_progress(w.shown, made, w.total);
        w.shown = made;
        return w.out->keep_going();
    }
};

// The bands ending at rings from .. to-1 each write their first ring's points: rings from-1 ..
// to-2, in pieces of about kWavefrontLinesPerPiece lines.
void write_point_window(const TubeRings* r, int from, int to, void* context) {
    PointWriting& w = *static_cast<PointWriting*>(context);
    const int n = r->nseg;
    const long bands = to - from;
    const long rings_per_piece = even_piece_items(bands, std::max<long>(1, kWavefrontLinesPerPiece / n));
    const long pieces = (bands + rings_per_piece - 1) / rings_per_piece;
    auto make = [&](MeshText& text, long k) {
        const long first = from - 1 + k * rings_per_piece, last = std::min<long>(to - 1, first + rings_per_piece);
        for (long b = first; b < last; b++)
            put_ring_lines(text, tube_ring_point(r, static_cast<int>(b), 0), &r->normals[b * n], n, 0, w.normals);
    };
    write_pieces_in_order(*w.out, pieces, make);
    w.faces += bands * n;
    w.made.store(w.faces, std::memory_order_release);
}

}  // namespace

void prepare_wavefront_tube(int component) {
    WavefrontLines& w = wavefront_lines;
    w.polygons = 0;
    w.open = component >= 0 && component < knot.component_count && !knot.component_table[component].closed;
    if (!per_component_tube_resolution) update_thing_for_ncur_nseg();
    if (component >= 0 && component < knot.component_count &&
        !(knot.component_table[component].attributes & kComponentHidden)) {
        int start, end;
        begin_component_tube(component, &start, &end);
        TubeSettings s;
        tube_settings_from_parameters(&s, ring_cos, ring_sin);
        bool closing = false;
        const int rings = count_tube_rings(component, start, end, knot.component_table[component].closed != 0, &s, &closing);
        const int bands = (rings > 0 ? rings - 1 : 0) + (closing ? 1 : 0);
        w.polygons = bands * s.nseg;
    }
    w.nseg = params.nsegments > 0 ? params.nsegments : 1;
}

void write_wavefront_tube_points(MeshText& out, int component) {
    const WavefrontLines& lines = wavefront_lines;
    params.npoly = 0;
    if (component < 0 || component >= knot.component_count) return;
    const ComponentRecord& c = knot.component_table[component];
    if (c.attributes & kComponentHidden) return;
    int start, end;
    begin_component_tube(component, &start, &end);
    TubeSettings s;
    tube_settings_from_parameters(&s, ring_cos, ring_sin);
    PointWriting w{&out, lines.normals != 0};
    const int total = wavefront_polygon_total();
    w.total = total;
    TubeRings room;
    // A window's lines are made while the next window is framed.
    stream_tube_rings(component, start, end, c.closed != 0, &s, params.HVC, &room,
                      TubeRingWindow{kWindowRings, write_point_window, &w, true, PointWriting::go_on, w.normals});
    point_progress(w.shown, w.faces, total);
    const int n = room.nseg, r = room.ring_count;
    if (room.has_closing) {
        // The closing band's first corners: the last ring turned onto the seam.
        put_ring_lines(out, tube_ring_point(&room, r - 1, 0), &room.normals[(r - 1) * n], n, room.seam, w.normals);
        point_progress(w.faces, w.faces + n, total);
        w.faces += n;
    } else if (lines.open && w.faces > 0) {
        // An open tube's last ring belongs to no face's first corner: it follows the faces' points.
        put_ring_lines(out, tube_ring_point(&room, r - 1, 0), &room.normals[(r - 1) * n], n, 0, w.normals);
    }
    end_component_tube(room.has_closing && room.twist_measured, room.best_twist, room.test_twist, room.final_hvb);
    params.par_Npoly = static_cast<int>(w.faces);
    params.npoly = static_cast<int>(w.faces);
    free_tube_rings(&room);
}

bool write_wavefront_kept_tube(MeshText& out, int component, const std::string& between, int polygons) {
    const WavefrontLines& lines = wavefront_lines;
    if (component < 0 || component >= knot.component_count) return false;
    const ComponentRecord& c = knot.component_table[component];
    if ((c.attributes & kComponentHidden) || !c.closed || polygons <= 0) return false;
    int start, end;
    begin_component_tube(component, &start, &end);
    TubeSettings s;
    tube_settings_from_parameters(&s, ring_cos, ring_sin);
    KeptTubeRings t;
    if (!kept_tube_rings(component, start, end, &s, params.HVC, &t)) return false;
    const int n = t.nseg;
    const long rings = t.ring_count, faces = rings * n;
    // The face lines count with the prepared faces; a count that differs is the windows' to meet.
    const int face_n = wavefront_face_ring_size(), total = wavefront_polygon_total();
    if (faces != polygons || face_n != n) return false;
    const bool normals = lines.normals != 0;
    // Ring r's points are the first corners of band r; the last ring's are turned onto the seam
    // (the closing band's). The text between follows the last point piece.
    // The first point pieces small, growing: the file's writes begin while the larger ones are made.
    const RampedPieces cut(rings, std::max<long>(1, kWavefrontLinesPerPiece / (normals ? 2 * n : n)));
    const long point_pieces = cut.count();
    auto make = [&](MeshText& text, long k) {
        if (k >= point_pieces) {
            put_wavefront_face_piece(text, k - point_pieces, polygons, face_n, total);
            return;
        }
        thread_local std::vector<Vec3> points, point_normals;
        const long first = cut.first(k), last = cut.first(k + 1);
        const size_t room = static_cast<size_t>(last - first) * static_cast<size_t>(n);
        points.resize(room);
        if (normals) point_normals.resize(room);
        place_kept_tube_rings(t, static_cast<int>(first), static_cast<int>(last), points.data(),
                              normals ? point_normals.data() : nullptr);
        for (long r = first; r < last; r++) {
            const size_t at = static_cast<size_t>(r - first) * static_cast<size_t>(n);
            put_ring_lines(text, &points[at], normals ? &point_normals[at] : nullptr, n,
                           r == rings - 1 ? t.closing.seam : 0, normals);
        }
        if (last == rings) text.bytes(between.data(), between.size());
    };
    params.npoly = 0;
    write_pieces_straight(out, point_pieces + wavefront_face_pieces(polygons), make, kMeshPieceMakers);
    // The percentages come once the lines are out: the same texts the windows show between them
    // (none for lines a stop or a failed write left unwritten).
    if (!out.stopped()) point_progress(0, faces, total);
    end_component_tube(t.closing.twist_measured, t.closing.best_twist, t.closing.test_twist, t.closing.final_hvb);
    params.par_Npoly = static_cast<int>(faces);
    params.npoly = polygons;
    return true;
}
