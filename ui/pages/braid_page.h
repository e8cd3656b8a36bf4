// The control panel's Braids page: a braid word of up to 22 generator letters entered by clicks,
// rebuilt into the knot after every change.
#pragma once

constexpr int kBraidPageLetters = 22;

struct BraidPageState {
    char word[kBraidPageLetters + 1] = {};  // 'a'..'k' generators, 'A'..'K' inverses, '0' empty
    int length = 0;                          // letters entered
    int columns = 10;                        // columns shown (slider " ngens", 1 .. 22)
    int strings = 3;                         // strings of the braid (slider " nstrings", 2 .. 12)
    int initialised = 0;
    int quality_hints = 0;                   // times the quality hint could have been printed
};
extern BraidPageState braid_page;

void add_braids_panel(int page, double top);
void braid_page_letter(int letter);  // -1 removes the last letter
void braid_page_sliders_changed();
void braid_page_quality(int luxurious);
void braid_page_close(int flag);
// Back to the start state (tests).
void reset_braid_page();
