// Owns the Braids page's word, its slider values and their rebuild into the knot; the knot itself
// is only ever replaced through braid_strands_to_knot.
#include "ui/pages/braid_page.h"

#include <algorithm>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "construct/braid_command.h"
#include "invariants/braid_words.h"
#include "model/auto_colour.h"
#include "model/draw_mode.h"
#include "model/transformations.h"
#include "render/colour/hue_colours.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_objects.h"
#include "ui/windows/windows.h"

// Turns clicks and slider moves on the Braids page into a generator word and a string count, then
// builds the knot from them. The letter, slider and quality callbacks edit the shared braid_page
// state and then go through rebuild_braid_from_page, which fits columns and strings to the word,
// pads it and hands it to braid_strands_to_knot. The callbacks call initialise_when_needed first,
// since the builder must have run once before a word reaches it. Closing acts on the current knot
// through commands and leaves the stored word alone.
static void rebuild_braid_from_page();

BraidPageState braid_page;

namespace {

constexpr double kButtonHeight = 6.494975372680712;
constexpr int kSliderFlags = 0x82;  // horizontal, linear

// Saves the caller's silent setting and puts it back afterwards, so a line run for set-up does not
// change what the user has chosen.
void run_silently(const char* line) {
    const int saved = params.silent;
    params.silent = 1;
    execute_command_line(line);
    params.silent = saved;
}

// The first use builds a one-letter braid so that the braid builder has its paths.
void initialise_when_needed() {
    // The braid command runs before the flag is set and the word is wiped after it, so the page
    // starts from an empty word whatever the command left there.
    BraidPageState& b = braid_page;
    if (b.initialised) return;
    run_silently("braid a");
    params.silent = 0;
    std::memset(b.word, 0, sizeof b.word);
    b.initialised = 1;
    print_text("\nBraiding initialized.\n\n");
}

// Needed when code rather than the user changes columns or strings: the sliders have to take up
// the new values before the panel is redrawn.
void refresh_sliders() {
    refresh_panel_sliders();
    redisplay_window(PANEL_WINDOW);
}

void braid_page_slider_callback() { braid_page_sliders_changed(); }

}  // namespace

// The strings a letter needs: 'a' or 'A' 2 .. 'k' or 'K' 12; 0 for '0' and any other character.
static int braid_letter_need(char letter) {
    if (letter >= 'a' && letter <= 'k') return letter - 'a' + 2;
    if (letter >= 'A' && letter <= 'K') return letter - 'A' + 2;
    return 0;
}

// Clears the initialised flag too, so the next callback runs the set-up braid again. Neither the
// knot nor the panel is touched here.
void reset_braid_page() { braid_page = BraidPageState(); }

void braid_page_letter(int letter) {
    BraidPageState& b = braid_page;
    initialise_when_needed();
    // Deleting from an empty word changes nothing but still rebuilds, giving a braid of '0'
    // columns. A letter beyond the 22nd is dropped without a rebuild, which keeps the last array
    // element free for the terminator.
    if (letter == -1) {
        if (b.length >= 1) {
            b.length -= 1;
            b.word[b.length] = '0';
        }
    } else {
        if (b.length >= kBraidPageLetters) return;
        b.word[b.length] = static_cast<char>(letter);
        b.length += 1;
    }
    rebuild_braid_from_page();
}

void braid_page_sliders_changed() {
    BraidPageState& b = braid_page;
    initialise_when_needed();
    // The sliders write straight into columns and strings, so the word has to give way to them
    // here. Without this cut the rebuild would see more letters than columns and push the slider
    // back up.
    b.length = std::min(b.length, b.columns);
    // Letters that no longer fit are blanked in place, so the others keep their columns and the
    // length stays. With 3 strings, "adc" becomes "a00", because d needs 5 and c needs 4. Left in,
    // they would make the rebuild raise strings again.
    for (int k = 0; k < b.length; k++)
        if (braid_letter_need(b.word[k]) > b.strings) b.word[k] = '0';
    rebuild_braid_from_page();
}

void braid_page_quality(int luxurious) {
    BraidPageState& b = braid_page;
    initialise_when_needed();
    // The option is passed along with a throwaway one-letter braid, so the page's own word must be
    // rebuilt straight after it.
    run_silently(luxurious ? "braid -luxo a" : "braid -cheapo a");
    rebuild_braid_from_page();
    // The count rises on each press, whether or not the hint is printed. Only the first four
    // presses, with before at 0 to 3, can show it, and then only while smooth tubes are drawn.
    const int before = b.quality_hints++;
    if (before <= 3 && (knot_drawing_mode & DRAW_SMOOTH_TUBES))
        print_text("\n\n\n **** Difference between `cheapo' and `luxo' easier to see in `Beads & Sticks' mode.\n\n");
}

void braid_page_close(int flag) {
    initialise_when_needed();
    // Nothing about the closing is stored in braid_page, so the next letter or slider change
    // builds the knot from the word again.
    if (flag != 0) return;
    execute_command_line("warp rec 1");
    execute_command_line("join all");
}

// Wired to the reset button, which is created disabled: it is reached only when that is lifted.
static void braid_page_reset(int) {
    initialise_when_needed();
    reset_braid_options();
}

// The word fills the shown columns ('0' past the letters entered); the strings grow to fit the
// largest generator, and the sliders follow whenever strings or columns changed here.
static void rebuild_braid_from_page() {
    BraidPageState& b = braid_page;
    initialise_when_needed();
    // Both values are taken before columns changes, since the test further down needs the old
    // column count to tell whether the sliders are out of date. An eleventh letter with 10 columns
    // shown makes columns 11 and refreshes them.
    const int letters = b.length, shown = b.columns;
    if (letters > shown) b.columns = letters;
    int need = 0;
    for (int k = 0; k < letters; k++) need = std::max(need, braid_letter_need(b.word[k]));
    b.columns = std::min(b.columns, kBraidPageLetters);
    for (int k = letters; k < b.columns; k++) b.word[k] = '0';
    // At most 22 columns means index 22 at most, the last element of the 23-character array.
    b.word[b.columns] = 0;
    if (need > b.strings) {
        b.strings = need;
        refresh_sliders();
    } else if (letters > shown) {
        refresh_sliders();
    }
    // By now the word holds exactly as many characters as there are columns, and no letter in it
    // needs more strings than are passed.
    braid_strands_to_knot(b.strings, b.columns, b.word);
    if (params.auto_colour)
        auto_colour_components();
    else
        set_component_hue_colours(0);
    // The knot has just been replaced, so colouring and centring come after the build and before
    // the redraw.
    centre_knot();
    redisplay_window(VIEW_WINDOW);
}

static void letter_button(int id) { braid_page_letter(id); }

void add_braids_panel(int page, double top) {
    create_label("Braids", page, 4, top, 60, 10);
    const double w = 23.56, h = kButtonHeight;
    PanelObject* reset = create_button(nullptr, braid_page_reset, 0, "reset", nullptr, button_colour, 0xFF33FF44,
                                       page, 23.7, top, w, h);
    if (reset) reset->enabled = 0;
    create_button(nullptr, braid_page_quality, 0, "cheapo", nullptr, button_colour, 0xFF33FF44, page, 50.96, top, w, h);
    create_button(nullptr, braid_page_quality, 1, "luxo", nullptr, button_colour, 0xFF33FF44, page, 78.22, top, w, h);
    create_button(nullptr, braid_page_close, 0, "close", nullptr, button_colour, 0xFF33FF44, page, 105.48, top, w, h);
    create_button(nullptr, letter_button, -1, "delete", nullptr, button_colour, 0xFF33FF44, page, 132.74, top, w, h);
    const double y1 = top - 9.793970447216854, y2 = y1 - 3 - kButtonHeight;
    for (int i = 0; i < 11; i++) {
        // Each step is the button width plus a gap of 3.7, so the eleven buttons run from 3.7 to
        // 156.3. The lower-case row stands above the upper-case one, and the character code itself
        // is the id given to letter_button.
        const double x = 3.7 + 14.209090909090907 * i;
        const char lower[2] = {static_cast<char>('a' + i), 0}, upper[2] = {static_cast<char>('A' + i), 0};
        create_button(nullptr, letter_button, 'a' + i, lower, nullptr, button_colour, 0xFF33FF44, page, x, y1,
                      10.509090909090908, h);
        create_button(nullptr, letter_button, 'A' + i, upper, nullptr, button_colour, 0xFF33FF44, page, x, y2,
                      10.509090909090908, h);
    }
    const double y3 = y1 - 22.989950745361426;
    // The slider limits match the word: 22 is the array's capacity, and 12 strings are what the
    // highest letter, k, needs. Both sliders share one callback, as either change can invalidate
    // letters.
    create_slider(kSliderFlags, nullptr, &braid_page.columns, " ngens", braid_page_slider_callback, page, 5, y3, 10,
                  150, 1, 22);
    create_slider(kSliderFlags, nullptr, &braid_page.strings, " nstrings", braid_page_slider_callback, page, 5,
                  y3 - 12, 10, 150, 2, 12);
}
