// The screen's cache of smooth-tube meshes. When the screen method is installed and a component's
// tube inputs are the same as on the previous frame, the faces the screen functions would emit are
// recorded once into an indexed mesh (shared ring vertices) in GL buffer objects, and replayed
// while the inputs stay the same (a view rotation, say). A tube the stream drew whole is drawn
// again from the stream's buffers instead (render/tubes/tube_stream), and an open one takes its
// bands from them, so the meshes here are those of tubes the stream does not draw (per-bead
// colours). Writers never see the cache: it is used only while draw_hooks holds the screen
// functions.
#pragma once
#include <cstdint>

// Set to 0 to draw every frame afresh. A module that changes tube geometry through inputs the key
// does not cover (a radius program, per-bead colours inside a tube) increases the generation.
extern int tube_cache_enabled;
extern uint64_t tube_geometry_generation;

// Mixes values into a key (64-bit FNV-1a over their bytes).
uint64_t key_mix(uint64_t key, const void* data, std::size_t bytes);
constexpr uint64_t kKeySeed = 1469598103934665603ull;

// Once per draw: whether the cache may be used now (graphics, the screen functions installed, no
// display list being compiled by the caller).
bool tube_cache_usable();
// Draws the component from the cache and returns true when the key matches its mesh; faces, best
// and test receive the values the original draw left. Otherwise returns false and, when the key
// is stable, starts recording the screen functions' output.
bool tube_cache_replay(int component, uint64_t key, int* faces, double* best, double* test);
// Ends a recording started by tube_cache_replay: compiles and draws the mesh. Does nothing when
// no recording was started.
void tube_cache_finish(int faces, double best, double test);
// While a recording runs, the screen functions feed it through screen_recorder
// (render/scene/draw_hooks.h), and the flat caps through tube_cache_record_polygon.
bool tube_cache_recording();
// A convex polygon with one normal (the flat cap of an open tube end).
void tube_cache_record_polygon(const double normal[3], const double* points, int count, bool reverse);
// Forgets every mesh (after the GL context is lost, and in tests; the stream's buffers are
// tube_stream_clear's).
void tube_cache_clear();
