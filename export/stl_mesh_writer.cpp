// The STL writer's meshing and facets: a tube whose frames are kept is written in pieces that
// each place their own rings from the frames and go out from their maker's cache; any other
// tube's rings come from the tube geometry a window at a time (mesh/tube_frames), and the window's
// bands become records on the worker threads in pieces written in order, while the next window is
// framed. Includes nothing that draws.
#include "export/stl_mesh_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "export/mesh_text.h"
#include "io/byte_order.h"
#include "mesh/ring_tables.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_settings.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "core/parameters.h"

#if QX_MESH_VECTOR
#include <immintrin.h>
#endif

namespace {

// Plain comparisons instead of fmin/fmax: the same result (the box starts finite, so a NaN
// coordinate is skipped either way) without a library call per coordinate.
inline void take_extent(Vec3& lo, Vec3& hi, const Vec3& p) {
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
}

void put_ascii_vector(MeshText& out, const char* prefix, const Vec3& v) { out.point(prefix, &v.x, "\n"); }

// A band's points shifted and scaled, and as singles: room a writer of bands keeps.
struct BandRoom {
    std::vector<Vec3> prev_s, cur_s;
    std::vector<float> prev_f, cur_f;
};

// One binary record at q: the normal as write_stl_facet computes it (in double, from the double
// corners), then the corners a b c, or a c b for clockwise ordering, as singles made once per ring
// point.
inline void binary_facet(unsigned char* q, const Vec3& a, const Vec3& b, const Vec3& c, const float* fa,
                         const float* fb, const float* fc, bool clockwise, uint16_t attribute) {
    Vec3 u, v, nrm;
    subtract_vectors(&u, &b, &a);
    subtract_vectors(&v, &c, &a);
    cross_product(&nrm, &u, &v);
    normalize_vector(&nrm, &nrm);
    const float normal[3] = {static_cast<float>(nrm.x), static_cast<float>(nrm.y), static_cast<float>(nrm.z)};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(q, normal, 12);
    std::memcpy(q + 12, fa, 12);
    std::memcpy(q + 24, clockwise ? fc : fb, 12);
    std::memcpy(q + 36, clockwise ? fb : fc, 12);
    std::memcpy(q + 48, &attribute, 2);
#else
    const float* corners[3] = {fa, clockwise ? fc : fb, clockwise ? fb : fc};
    for (float x : normal) q = pack_le_f32(q, x);
    for (const float* p : corners)
        for (int k = 0; k < 3; k++) q = pack_le_f32(q, p[k]);
    pack_le_u16(q, attribute);
#endif
}

// A ring's points shifted and scaled, into the extent, and as singles.
void shift_ring(const StlFacets& f, const Vec3* ring, size_t count, std::vector<Vec3>& shifted,
                std::vector<float>& singles, Vec3& lo, Vec3& hi) {
    shifted.resize(count);
    singles.resize(3 * count);
    const double s = f.scale;
    const Vec3 o = f.origin;
    for (size_t i = 0; i < count; i++) {
        const Vec3& p = ring[i];
        const Vec3 ps{s * (p.x - o.x), s * (p.y - o.y), s * (p.z - o.z)};
        shifted[i] = ps;
        take_extent(lo, hi, ps);
        singles[3 * i] = static_cast<float>(ps.x);
        singles[3 * i + 1] = static_cast<float>(ps.y);
        singles[3 * i + 2] = static_cast<float>(ps.z);
    }
}

}  // namespace

// Face i of a band has the corners prev[u], prev[u + 1], cur[i + 1], cur[i] (u = i + offset, all
// mod n), written as the two facets (prev[u], cur[i], cur[i + 1]) and (cur[i + 1], prev[u + 1],
// prev[u]): 100 bytes a face at q. The seam offset and first are below n: the corners' indices
// wrap without a division.
void stl_detail::binary_band_one_by_one(unsigned char* q, const Vec3* ps, const Vec3* cs, const float* fp,
                                        const float* fc, int n, int offset, int first, int count, bool clockwise,
                                        uint16_t attribute) {
    const int last = first + count;
    for (int i = first, u = (first + offset) % n; i < last; i++, u = u + 1 == n ? 0 : u + 1, q += 100) {
        const int j = i + 1 == n ? 0 : i + 1, w = u + 1 == n ? 0 : u + 1;
        binary_facet(q, ps[u], cs[i], cs[j], fp + 3 * u, fc + 3 * i, fc + 3 * j, clockwise, attribute);
        binary_facet(q + 50, cs[j], ps[w], ps[u], fc + 3 * j, fp + 3 * w, fp + 3 * u, clockwise, attribute);
    }
}

#if QX_MESH_VECTOR
namespace {

__attribute__((target("avx2"))) inline __m256d load_point(const Vec3& p) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p.x)), _mm_load_sd(&p.z), 1);
}

// binary_facet with the point in the lanes of one register: the same operations in the same order
// (u = b - a, v = c - a, their cross product, its squared length summed x, y, then z, times
// 1 / its square root unless zero), so the same bits.
__attribute__((target("avx2"))) inline void binary_facet_avx2(unsigned char* q, const Vec3& a, const Vec3& b,
                                                              const Vec3& c, const float* fa, const float* fb,
                                                              const float* fc, bool clockwise, uint16_t attribute) {
    const __m256d pa = load_point(a);
    const __m256d u = _mm256_sub_pd(load_point(b), pa), v = _mm256_sub_pd(load_point(c), pa);
    // (u.y v.z - u.z v.y, u.z v.x - u.x v.z, u.x v.y - u.y v.x)
    const __m256d cross =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_permute4x64_pd(u, _MM_SHUFFLE(3, 0, 2, 1)),
                                    _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 1, 0, 2))),
                      _mm256_mul_pd(_mm256_permute4x64_pd(u, _MM_SHUFFLE(3, 1, 0, 2)),
                                    _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 0, 2, 1))));
    const __m256d squares = _mm256_mul_pd(cross, cross);
    const __m128d xy = _mm256_castpd256_pd128(squares);
    const __m128d l2 = _mm_add_sd(_mm_add_sd(xy, _mm_unpackhi_pd(xy, xy)), _mm256_extractf128_pd(squares, 1));
    __m256d normal = cross;
    if (QX_MESH_LIKELY(_mm_cvtsd_f64(l2) != 0.0)) {
        const __m128d k = _mm_div_sd(_mm_set_sd(1.0), _mm_sqrt_sd(l2, l2));
        normal = _mm256_mul_pd(cross, _mm256_broadcastsd_pd(k));
    }
    _mm_storeu_ps(reinterpret_cast<float*>(q), _mm256_cvtpd_ps(normal));
    std::memcpy(q + 12, fa, 12);
    std::memcpy(q + 24, clockwise ? fc : fb, 12);
    std::memcpy(q + 36, clockwise ? fb : fc, 12);
    std::memcpy(q + 48, &attribute, 2);
}

__attribute__((target("avx2"))) void binary_band_avx2(unsigned char* q, const Vec3* ps, const Vec3* cs,
                                                      const float* fp, const float* fc, int n, int offset, int first,
                                                      int count, bool clockwise, uint16_t attribute) {
    const int last = first + count;
    for (int i = first, u = (first + offset) % n; i < last; i++, u = u + 1 == n ? 0 : u + 1, q += 100) {
        const int j = i + 1 == n ? 0 : i + 1, w = u + 1 == n ? 0 : u + 1;
        binary_facet_avx2(q, ps[u], cs[i], cs[j], fp + 3 * u, fc + 3 * i, fc + 3 * j, clockwise, attribute);
        binary_facet_avx2(q + 50, cs[j], ps[w], ps[u], fc + 3 * j, fp + 3 * w, fp + 3 * u, clockwise, attribute);
    }
}

}  // namespace
#endif

stl_detail::BinaryBandWay stl_detail::vector_binary_band() {
#if QX_MESH_VECTOR
    if (mesh_text_detail::cpu_has_avx2()) return binary_band_avx2;
#endif
    return nullptr;
}

namespace {

// A band's records are claimed at once up to a megabyte's worth.
constexpr int kBandFacesAtOnce = 10000;

// The way the records of a band are made, chosen once.
stl_detail::BinaryBandWay binary_band_way() {
    static const stl_detail::BinaryBandWay way = [] {
        const stl_detail::BinaryBandWay wide = stl_detail::vector_binary_band();
        return wide ? wide : stl_detail::binary_band_one_by_one;
    }();
    return way;
}

// The two facets of each face of the band from ring prev to ring cur (n points each, seam offset
// offset): face i has the corners prev[u], prev[u + 1], cur[i + 1], cur[i] (u = i + offset, all
// mod n), clockwise seen from outside, written backwards as two counter-clockwise triangles. Each
// point is shifted, scaled and taken into the extent once, not once per face it is a corner of;
// with prev_in_room, prev is the cur of the band room last held, whose points are taken from there.
void write_band(MeshText& out, const StlFacets& f, const Vec3* prev, const Vec3* cur, int n, int offset,
                uint16_t attribute, BandRoom& room, Vec3& lo, Vec3& hi, bool prev_in_room = false) {
    const size_t count = static_cast<size_t>(n);
    if (prev_in_room && room.cur_s.size() == count) {
        std::swap(room.prev_s, room.cur_s);
        std::swap(room.prev_f, room.cur_f);
    } else {
        shift_ring(f, prev, count, room.prev_s, room.prev_f, lo, hi);
    }
    shift_ring(f, cur, count, room.cur_s, room.cur_f, lo, hi);
    const bool clockwise = f.ordering == kStlClockwise;
    const Vec3* ps = room.prev_s.data();
    const Vec3* cs = room.cur_s.data();
    if (f.flavour != kStlAscii) {
        const stl_detail::BinaryBandWay way = binary_band_way();
        for (int first = 0; first < n; first += kBandFacesAtOnce) {
            const int faces = std::min(kBandFacesAtOnce, n - first);
            way(out.claim(100 * static_cast<size_t>(faces)), ps, cs, room.prev_f.data(), room.cur_f.data(), n, offset,
                first, faces, clockwise, attribute);
        }
        return;
    }
    StlFacets ascii = f;
    // The seam offset is below n: the corners' indices wrap without a division.
    for (int i = 0, u = offset % n; i < n; i++, u = u + 1 == n ? 0 : u + 1) {
        const int j = i + 1 == n ? 0 : i + 1, w = u + 1 == n ? 0 : u + 1;
        write_stl_facet(out, ascii, ps[u], cs[i], cs[j], attribute);
        write_stl_facet(out, ascii, cs[j], ps[w], ps[u], attribute);
    }
}

// A window of rings: its bands in pieces of about 10000 faces, made on the worker threads and
// written in order.
constexpr int kWindowRings = 16384;
constexpr long kFacesPerPiece = 10000;

struct TubeWriting {
    MeshText* out;
    StlFacets* f;
    uint16_t attribute;
};

void write_window(const TubeRings* r, int from, int to, void* context) {
    TubeWriting& w = *static_cast<TubeWriting*>(context);
    const int n = r->nseg;
    const long bands_per_piece = kFacesPerPiece / n > 0 ? kFacesPerPiece / n : 1;
    const long bands = to - from;
    const long pieces = (bands + bands_per_piece - 1) / bands_per_piece;
    std::vector<Vec3> lo(static_cast<size_t>(pieces), w.f->lo), hi(static_cast<size_t>(pieces), w.f->hi);
    auto make = [&](MeshText& text, long k) {
        BandRoom room;
        const long first = from + k * bands_per_piece;
        const long last = std::min<long>(to, first + bands_per_piece);
        for (long b = first; b < last; b++)
            write_band(text, *w.f, tube_ring_point(r, static_cast<int>(b - 1), 0), tube_ring_point(r, static_cast<int>(b), 0), n,
                       0, w.attribute, room, lo[static_cast<size_t>(k)], hi[static_cast<size_t>(k)], b > first);
    };
    write_pieces_in_order(*w.out, pieces, make);
    for (size_t k = 0; k < lo.size(); k++) {
        take_extent(w.f->lo, w.f->hi, lo[k]);
        take_extent(w.f->lo, w.f->hi, hi[k]);
    }
    w.f->written += 2LL * n * bands;
    params.par_Npoly += static_cast<int>(n * bands);
}

// A closed tube whose frames the twist fix kept: every piece of its records is made from its
// index alone, its rings placed from the frames inside the piece, and written by its maker in
// order (no window, no thread between the frames and the file). Pieces of about a megabyte, the
// first few smaller.
constexpr long kAsciiFacesPerPiece = 2000;

void write_kept_tube(MeshText& out, StlFacets& f, const KeptTubeRings& t, uint16_t attribute) {
    const int n = t.nseg;
    // The path bands join ring b to ring b + 1; the last band joins the last ring to the closing
    // ring, turned by the seam.
    const long bands = t.ring_count;
    const long most = (f.flavour == kStlAscii ? kAsciiFacesPerPiece : kFacesPerPiece) / n;
    const RampedPieces cut(bands, most > 0 ? most : 1);
    const long pieces = cut.count();
    std::vector<Vec3> lo(static_cast<size_t>(pieces), f.lo), hi(static_cast<size_t>(pieces), f.hi);
    // A piece may be made twice at once (write_ordered_pieces): its extent is made on the side and
    // joined to the piece's under the lock, which either copy leaves the same.
    std::mutex extent_mutex;
    auto make = [&](MeshText& text, long k) {
        thread_local std::vector<Vec3> rings;
        thread_local BandRoom room;
        const long first = cut.first(k), last = cut.first(k + 1);
        rings.resize(static_cast<size_t>(last - first + 1) * static_cast<size_t>(n));
        place_kept_tube_rings(t, static_cast<int>(first), static_cast<int>(last + 1), rings.data(), nullptr);
        Vec3 piece_lo = f.lo, piece_hi = f.hi;
        for (long b = first; b < last; b++) {
            const Vec3* prev = &rings[static_cast<size_t>(b - first) * static_cast<size_t>(n)];
            write_band(text, f, prev, prev + n, n, b == bands - 1 ? t.closing.seam : 0, attribute, room, piece_lo,
                       piece_hi, b > first);
        }
        std::lock_guard<std::mutex> lock(extent_mutex);
        take_extent(lo[static_cast<size_t>(k)], hi[static_cast<size_t>(k)], piece_lo);
        take_extent(lo[static_cast<size_t>(k)], hi[static_cast<size_t>(k)], piece_hi);
    };
    write_pieces_straight(out, pieces, make, kMeshPieceMakers);
    for (size_t k = 0; k < lo.size(); k++) {
        take_extent(f.lo, f.hi, lo[k]);
        take_extent(f.lo, f.hi, hi[k]);
    }
    f.written += 2LL * n * bands;
    params.par_Npoly += static_cast<int>(n * bands);
}

}  // namespace

uint16_t stl_colour_attribute(int component) {
    if (component < 0 || component >= knot.component_count) return 0x8000;
    const ComponentRecord& c = knot.component_table[component];
    auto five = [](double v) {
        long k = std::lround(v * 31);
        return static_cast<unsigned>(k < 0 ? 0 : k > 31 ? 31 : k);
    };
    return static_cast<uint16_t>(0x8000u | five(c.red) << 10 | five(c.green) << 5 | five(c.blue));
}

void write_stl_facet(MeshText& out, StlFacets& f, const Vec3& a, const Vec3& b, const Vec3& c, uint16_t attribute) {
    Vec3 u, v, n;
    subtract_vectors(&u, &b, &a);
    subtract_vectors(&v, &c, &a);
    cross_product(&n, &u, &v);
    normalize_vector(&n, &n);
    const Vec3* order[3] = {&a, &b, &c};
    if (f.ordering == kStlClockwise) order[1] = &c, order[2] = &b;
    if (f.flavour == kStlAscii) {
        put_ascii_vector(out, "facet normal ", n);
        out.text("outer loop\n");
        for (const Vec3* p : order) put_ascii_vector(out, "vertex ", *p);
        out.text("endloop\nendfacet\n");
    } else {
        const float values[12] = {static_cast<float>(n.x),         static_cast<float>(n.y),
                                  static_cast<float>(n.z),         static_cast<float>(order[0]->x),
                                  static_cast<float>(order[0]->y), static_cast<float>(order[0]->z),
                                  static_cast<float>(order[1]->x), static_cast<float>(order[1]->y),
                                  static_cast<float>(order[1]->z), static_cast<float>(order[2]->x),
                                  static_cast<float>(order[2]->y), static_cast<float>(order[2]->z)};
        unsigned char* q = out.claim(50);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(q, values, sizeof values);
        std::memcpy(q + 48, &attribute, 2);
#else
        for (float x : values) q = pack_le_f32(q, x);
        pack_le_u16(q, attribute);
#endif
    }
    f.written++;
}

void end_component_tube(bool twist_measured, double best_twist, double test_twist, double final_hvb) {
    if (twist_measured) {
        params.best_twist = best_twist;
        params.test_twist = test_twist;
    }
    params.HVB = final_hvb;
}

void begin_component_tube(int i, int* start, int* end) {
    const ComponentRecord& c = knot.component_table[i];
    if (per_component_tube_resolution) {
        params.nsegments = c.nseg;
        params.ncurve = c.ncur;
        update_thing_for_ncur_nseg();
    }
    // What opens each component's tube on the screen, less its material.
    if (multi_valued_cylinders) params.sradius = c.cylinder_radius;
    const int beads = c.last_bead - c.first_bead + 1;
    const double points = static_cast<double>(params.ncurve) * beads;
    params.HVC = points > 0 ? 2 * M_PI / points : 0;
    params.HVB = 0;
    if (params.itw) params.twist = c.twist;
    params.par_Npoly = 0;
    *start = c.closed ? c.first_bead : knot.next_bead[c.first_bead];
    *end = c.closed ? c.last_bead : knot.prev_bead[c.last_bead];
}

void write_stl_tubes(MeshText& out, StlFacets& f) {
    if (!per_component_tube_resolution) update_thing_for_ncur_nseg();
    TubeRings room;
    for (int i = 0; i < knot.component_count; i++) {
        const ComponentRecord& c = knot.component_table[i];
        if (c.attributes & kComponentHidden) continue;
        int start, end;
        begin_component_tube(i, &start, &end);
        TubeSettings s;
        tube_settings_from_parameters(&s, ring_cos, ring_sin);
        TubeWriting w{&out, &f, f.flavour == kStlColour ? stl_colour_attribute(i) : uint16_t(0)};
        KeptTubeRings kept;
        if (kept_tube_rings(i, start, end, &s, params.HVC, &kept)) {
            write_kept_tube(out, f, kept, w.attribute);
            end_component_tube(kept.closing.twist_measured, kept.closing.best_twist, kept.closing.test_twist,
                               kept.closing.final_hvb);
            if (out.stopped()) break;
            continue;
        }
        // A window's records are made while the next window is framed; the interrupt is asked
        // between windows on this thread.
        auto go_on = [](void* context) { return static_cast<TubeWriting*>(context)->out->keep_going(); };
        stream_tube_rings(i, start, end, c.closed != 0, &s, params.HVC, &room,
                          TubeRingWindow{kWindowRings, write_window, &w, true, go_on, false});
        if (room.has_closing) {
            const int r = room.ring_count;
            BandRoom band;
            write_band(out, f, tube_ring_point(&room, r - 1, 0), tube_ring_point(&room, r, 0), room.nseg, room.seam,
                       w.attribute, band, f.lo, f.hi);
            f.written += 2LL * room.nseg;
            params.par_Npoly += room.nseg;
        }
        end_component_tube(room.has_closing && room.twist_measured, room.best_twist, room.test_twist, room.final_hvb);
    }
    free_tube_rings(&room);
}
