// The export command: the knot's tube surface as an indexed Wavefront OBJ file with an optional
// MTL file, meshed by the tube mesher (not drawn), and the same mesh as entity text.
#pragma once
#include <ostream>

// Flavour 0 is OBJ (indices from 1), flavour 1 the entity text (vertex count line, indices from 0).
enum { kObjFlavour = 0, kEntityFlavour = 1 };
// Writes the whole knot's tube mesh to the stream; nothing when the knot is empty ("nothing to
// export") or the knot has no size while sizing is on.
void write_obj_mesh(std::ostream& stream, int flavour);
// True when text is longer than suffix and ends with it, case aside.
bool ends_with_nocase(const char* text, const char* suffix);

void register_obj_export_commands();
