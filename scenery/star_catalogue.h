// The bright-star catalogue listing (`star`, a file in the BSC5 layout) and `mirvel`.
#pragma once
#include <string>

// The catalogue's file, found along the read search path (the working folder first).
extern std::string star_catalogue_path;

void list_bright_stars(double limit);
void register_star_commands();
