// The liz command: the extended Gauss code of the current knot.
#pragma once

void register_crossing_code_command();
