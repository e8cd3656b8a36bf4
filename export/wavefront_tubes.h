// The point and face lines of the wavefront form (Wavefront OBJ, and JVX's <p> and <f> lines) for
// one component's smooth tube, meshed straight from the tube geometry (mesh/) a window of rings at
// a time: no drawing, no GL. The face lines here also serve the drawn passes' hooks.
#pragma once
#include <cstdio>
#include <string>

class MeshText;

// Lines per piece of text made on a worker thread: about a megabyte.
constexpr long kWavefrontLinesPerPiece = 32768;

// The polygons of the component being written (wavefront_lines.polygons), or, before they are
// known, the knot's whole tube; and the ring size the face lines count with.
int wavefront_polygon_total();
int wavefront_face_ring_size();
// Face k of a tube of `total` faces and rings of n (see wavefront_face_hook) into t, or, without
// t, printed to f.
void put_wavefront_face_line(MeshText* t, FILE* f, int k, int n, int total);
// Piece p of the face lines of `polygons` faces, and their number of pieces.
void put_wavefront_face_piece(MeshText& t, long p, int polygons, int n, int total);
long wavefront_face_pieces(int polygons);
// The face lines of a face pass that meets `polygons` faces, made on the worker threads in pieces
// and written in order (the pass's progress percentages are not printed); npoly is left at
// polygons.
void write_wavefront_face_lines(MeshText& out, int polygons);

// 1 (the default): jvxout and objout mesh the smooth tubes straight from the tube geometry where
// the drawing gives the same faces; 0: from the drawn view (the tests compare the two).
extern int wavefront_direct_meshing;

// Sets wavefront_lines' polygons, nseg and open for component c as the view's drawing of it would
// give them, from its path alone (nothing is meshed), and the parameters the drawing sets before
// its tube (the run's or the component's resolution, radius, twist, HVC, HVB, par-Npoly).
void prepare_wavefront_tube(int component);
// Meshes component c (prepared first) and writes what the point pass writes for it: each face's
// first corner, an open tube's last ring after them, each point followed by its normal line with
// wavefront_lines.normals; the point hook's progress percentages are printed. Leaves npoly,
// par-Npoly, HVB and the measured twists as the drawing does.
void write_wavefront_tube_points(MeshText& out, int component);
// A closed tube whose frames the twist fix kept (component c prepared first, its `polygons'
// faces counted): its point lines (as write_wavefront_tube_points writes them), then `between',
// then its face lines (as write_wavefront_face_lines), in one run of pieces each made from its
// index alone, its rings placed from the frames, and written by its maker in order. Leaves the
// parameters as those two do. False, with nothing written, when no frames serve the tube.
bool write_wavefront_kept_tube(MeshText& out, int component, const std::string& between, int polygons);
