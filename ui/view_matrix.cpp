// The view rotation matrix, the identity until a view command or a file changes it.
#include "ui/view_matrix.h"

Matrix4 view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
