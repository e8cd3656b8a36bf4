// Owns what the Celtic view draws and its colour slots (see celtic_view_settings.h).
#include "celtic/celtic_view_settings.h"

#include <cstring>

CelticViewSettings celtic_view;

int celtic_colour_slot(const char* key) {
    static const char* const keys[CELTIC_COLOUR_SLOTS] = {"p", "ph", "pb", "s", "sh", "sb", "t", "qx", "bg"};
    for (int i = 0; i < CELTIC_COLOUR_SLOTS; i++)
        if (std::strcmp(key, keys[i]) == 0) return i;
    return -1;
}
