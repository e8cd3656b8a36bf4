// Face hooks of the drawing methods as the writers see them: the transform a broken method applies
// to each face before it is written, and the saving and restoring of the drawing method.
#pragma once

// Changes face_vertices / face_normals in place; null while no broken method set one.
extern void (*face_transform)();
// 0 saves the name of the current drawing method, 1 selects the saved one again.
void stash_draw_method(int restore);
