// Knot-distance searches of the Velmora tool: distance files, distance-1 knots, 3-D paths.
#pragma once

bool find_lzwe_distance_file();
bool find_distance_file();
bool find_distance_one_knots();
void path_to_unknot();
void remember_3d_path(int A, int B, int Z, int V);
void rerun_remembered_path(int id);
