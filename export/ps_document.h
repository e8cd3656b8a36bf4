// The EPS document around the sorted fragments: header, comment block, definitions, transform,
// outlines, background, tangle holders, name label and the data section, in that order.
#pragma once
#include <cstdio>
#include <string>


void write_eps_header(FILE* stream, const std::string& title, int llx, int lly, int urx, int ury);
// The page bounding box of the bbox mode (square, full page, smallest) from the projection.
void ps_page_bounding_box(double* llx, double* lly, double* urx, double* ury);
// The header's %%BoundingBox: the page box of the projection widened by the reach of the current
// psmode's outline strokes and rounded outwards (the full page as it is), so every mark lies inside.
struct PsProjection;
void ps_header_box(const PsProjection& q, int box[4]);
void write_ps_prologue(const std::string& name, const std::string& method, const std::string& caption, FILE* stream,
                       const int box[4]);
void write_ps_transform(FILE* stream);
void write_outline(FILE* stream, int index);
void write_holder_fills(FILE* stream);
void write_holder_outlines(FILE* stream);
// The whole document for the sorted store of the projection. order, when given, puts the store in
// order first (false: stopped, and nothing is written); the string family's lines are then made
// on the worker threads as they wake while it runs.
void write_ps_document(FILE* stream, const std::string& name, const std::string& method, const std::string& caption,
                       bool (*order)() = nullptr);
