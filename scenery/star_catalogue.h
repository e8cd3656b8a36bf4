// The bright-star catalogue listing (`star`, a file in the BSC5 layout) and `mirvel`.
#pragma once
#include <string>

void register_star_commands();
