// Letters of the six unit lattice steps.
#include "io/direction_letters.h"

// Finds a step's letter by requiring exactly one nonzero coordinate, of size 1: (0,0,-1) gives D,
// while (2,0,0) matches no letter and returns false.
bool increment_to_direction_letter(char* letter, const IVec3& s) {
    int nonzero = (s.x != 0) + (s.y != 0) + (s.z != 0);
    if (nonzero != 1) return false;
    if (s.x == 1) *letter = 'E';
    else if (s.x == -1) *letter = 'W';
    else if (s.y == 1) *letter = 'N';
    else if (s.y == -1) *letter = 'S';
    else if (s.z == 1) *letter = 'U';
    else if (s.z == -1) *letter = 'D';
    else return false;
    return true;
}
