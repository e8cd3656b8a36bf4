// The rotors drawn in the scene (called with the scene's special elements).
#pragma once

void draw_rotors();
