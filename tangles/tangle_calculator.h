// The one-character tangle calculator: a stack machine over the tangle stack whose instructions
// are single characters, with fractions and continued fractions written in parentheses.
#pragma once

// Applies one character: 1 when it was carried out, 0 when it was refused (after a report) or
// completed through the auto-duplicate flag, so that a string stops there.
int tangle_calc_apply(int c);
// Clears the knot's metadata, applies the characters up to the first refusal and, when all were
// applied and no closure or copy has happened, closes the top tangle into the knot ('N') unless
// the calculator window mode is shown.
// False when an operation was refused (the string stops there).
bool run_tangle_calc_string(const char* ops);
// Pushes the rational tangle p/q (nothing after a failed conversion).
void tangle_calc_fraction(int p, int q);
// Applies each character with `silent` set, then restores it.
void apply_tangle_macro(const char* ops);
// Takes the working copies of tgspace, tgzlow, tg1offset and tgzhigh without an operation.
void copy_tangle_parameters();

// True while a fraction in parentheses is being read (a string may end inside one).
bool tangle_fraction_open();

extern int tcalc_mode_active; // 1 while the calculator window mode is shown
// 1 while a template placement copies its tangles into the knot (the copy then does not centre).
bool tangle_template_copy();

// Tangle templates live above the calculator's own operations; until they are installed no
// character has a template and the listing is empty.
struct TangleTemplateHooks {
    int (*holder_count)(int c) = nullptr;  // holders of the installed template of c, -1 when none
    bool (*load_file)(int c) = nullptr;    // installs the template file of c; false when there is none
    void (*place)(int c) = nullptr;        // puts the top tangles into the template's holders
    int (*count)() = nullptr;              // installed templates, in list order
    bool (*entry)(int index, char* c, int* holders) = nullptr;
};
void install_tangle_template_hooks(const TangleTemplateHooks& hooks);
const TangleTemplateHooks& tangle_template_hooks();

// The fraction reader's term array: a continued fraction in parentheses holds at most this many.
constexpr int kMaxFractionTerms = 20;
