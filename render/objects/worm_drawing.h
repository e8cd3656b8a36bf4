// The worms' drawing in the view (the specials' worms element).
#pragma once

void draw_all_worms();
