// The base-pair triads' GL side: the slab and axes lists, atom and base models and the per-frame
// drawing (mode letter T). Filled into bptriad_hooks at start-up.
#pragma once

unsigned bptriad_generate_lists(int count);
void bptriad_delete_lists(unsigned first, int count);
void build_bptriad_lists();
void compile_atom_model(unsigned list, int shape, double size, double r, double g, double b);
void compile_base_model(unsigned list, const char* file);
