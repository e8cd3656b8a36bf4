// The txt command: creates labels and buttons, changes the settings new objects copy, deletes,
// hides, selects and presses objects, and lists them. It changes objects only through txt's and
// txt_overlay's functions.
#include "ui/text/txt_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/startup_options.h"
#include "core/strings.h"
#include "core/timespec.h"
#include "invariants/crossings.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/stereo/stereo.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_window.h"
#include "ui/text/txt.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/windows.h"

namespace {

// Longest piece of a file line taken at once. The read buffer adds one for the terminator, so a
// 250-character line, newline included, arrives as pieces of 107, 107 and 36 characters, each
// passed on as a label of its own.
constexpr int kFileLineLimit = 107;

// A view of the parsed arguments that owns nothing. Words are numbered from 1, while ints, doubles
// and types start at 0 for that same first argument, hence the k - 1 in the accessors. An argument
// that was not given reads as "" or 0, so callers may ask for one without checking the count
// first.
struct Args {
    char (*argv)[kWordSize];
    int* ints;
    double* doubles;
    unsigned char* types;
    int count;
    const char* word(int k) const { return k >= 0 && k <= count ? argv[k] : ""; }
    bool is_number(int k) const { return k >= 1 && k <= count && (types[k - 1] & (ARG_INT | ARG_REAL)) != 0; }
    // The integer slot is used only when the type carries ARG_INT without ARG_REAL; in every other
    // case the double slot is returned, even for a word that is no number.
    double value(int k) const {
        if (k < 1 || k > count) return 0;
        return (types[k - 1] & ARG_INT) && !(types[k - 1] & ARG_REAL) ? ints[k - 1] : doubles[k - 1];
    }
    // Returns the slot whatever the argument's type, so a caller that must tell 0 from a
    // non-number has to ask is_number too.
    int int_value(int k) const { return k >= 1 && k <= count ? ints[k - 1] : 0; }
};

// A word selects a keyword by its first four characters; a shorter word only by equality.
bool keyword(const char* word, const char* key) {
    // Words that share their first four letters are the same keyword: "colour" and "color" both
    // select "colour". A key of three letters or fewer needs equality, so "sets" does not select
    // "set".
    if (std::strlen(word) >= 4) return std::strlen(key) >= 4 && std::strncmp(word, key, 4) == 0;
    return std::strcmp(word, key) == 0;
}

// "on" and "off" exactly, a prefix of "toggle" flips; anything else leaves the switch alone.
void apply_switch(bool* setting, const char* word) {
    if (std::strcmp(word, "on") == 0) *setting = true;
    else if (std::strcmp(word, "off") == 0) *setting = false;
    else if (match_abbrev(word, "toggle")) *setting = !*setting;
}

// Honours the freeze switch, so a batch of changes made while frozen asks for no redraw from here.
void redraw_unless_frozen() {
    if (!txt_frozen) redisplay_window(0);
}

// Output in pieces the output routine accepts.
void print_long(const std::string& text) {
    // The step equals the piece length, so the pieces join without gap or overlap; an empty text
    // prints nothing.
    for (size_t at = 0; at < text.size(); at += kPrintLimit) print_text(text.substr(at, kPrintLimit).c_str());
}

// Reads a colour from argument 2 on. The total count picks the form: 2 is a colour spec, 3 a spec
// and alpha, 4 is r g b, 5 is r g b and alpha. The result is built in a local array, so on failure
// the setting keeps its old value.
bool set_colour(const Args& a, double* colour) {
    TxtSettings& s = txt_settings();
    // Forms without an alpha argument keep this default alpha.
    double c[4] = {0, 0, 0, s.default_alpha};
    if (a.count == 2 || a.count == 3) {
        char spec[kWordSize];
        // The parser works on a local copy, which leaves the argument itself untouched.
        std::snprintf(spec, sizeof spec, "%s", a.word(2));
        if (!colour_spec_to_rgb(spec, nullptr, nullptr, nullptr, &c[0], &c[1], &c[2])) return false;
        if (a.count == 3) c[3] = a.value(3);
    } else if (a.count == 4 || a.count == 5) {
        for (int k = 0; k < 3; k++) c[k] = a.value(k + 2);
        if (a.count == 5) c[3] = a.value(5);
    } else {
        report_message("!wrong number of arguments");
        return false;
    }
    // In anaglyph mode the colour becomes its grey mean while alpha stays: 1, 0.5, 0 is stored as
    // 0.5, 0.5, 0.5.
    if (anaglyph_mode) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
    std::memcpy(colour, c, sizeof c);
    return true;
}

// Does nothing while autohide is off. Otherwise it hooks up mouse motion, counts the command
// itself as activity and takes the cursor's delay from the current hide setting.
void start_autohide_if_on() {
    if (!txt_autohide) return;
    // GLUT ties callbacks to the current window, so the view window is selected before the motion
    // hook is installed.
    select_view_window();
    install_view_passive_motion(note_mouse_motion);
    txt_note_activity();
    txt_cursor_hide_delay = txt_settings().hide_delay;
}

// A text of three or more characters in single quotes loses every single quote.
std::string unquoted(const char* text) {
    std::string t = text;
    // The minimum of three leaves '' as it is. Inner quotes go as well as the outer ones: 'it's'
    // becomes its.
    if (t.size() >= 3 && t.front() == '\'' && t.back() == '\'') {
        std::string out;
        for (char c : t)
            if (c != '\'') out += c;
        return out;
    }
    return t;
}

// Prints one line per object from oldest to newest: id/group, text, position, flags as a decimal
// number, width, y fraction and action. For an object with a live buffer, the text is what the
// buffer holds now.
void list_objects() {
    for (TxtObject* o = txt_head; o; o = o->next) {
        std::string line = format_to_string("%d/%s: >%s< (%f, %f, %f) %d %d %.2f ", o->id, o->group_name.c_str(),
                                            o->text(), o->position.x, o->position.y, o->position.z,
                                            static_cast<int>(o->flags), o->width, o->y_fraction);
        line += ">" + o->action + "<\n";
        print_long(line);
    }
}

// Presses the oldest object whose text equals the label, ignoring case, and which is in the given
// group if there is one. The pair \_ stands for a blank, so Save\_as finds "save as".
void click_label(const Args& a) {
    std::string label = a.word(2);
    replace_all(label, "\\_", " ");
    std::string group = a.count == 3 ? a.word(3) : "";
    if (a.count == 3 && params.verbose >= 3) std::printf(">>%s<< is the group! ", group.c_str());
    for (TxtObject* o = txt_head; o; o = o->next) {
        if (strcasecmp(o->text(), label.c_str()) != 0) continue;
        if (a.count == 3 && o->group_name != group) continue;
        // The whole group is unselected before the press, so that if the press selects the object,
        // no earlier choice in the group stays selected beside it.
        if (a.count == 3)
            for (TxtObject* p = txt_head; p; p = p->next)
                if (p->group_name == group) p->flags &= ~kTxtSelected;
        // The walk ends with the press, so neither o nor its links are read afterwards.
        txt_press(o);
        return;
    }
    report_format("!no button with label `%s' in group %s", label.c_str(), group.c_str());
}

// Changes the hidden bit of one group, or of every object when the name abbreviates "all". Any
// word other than on or toggle hides. Toggle flips each object by itself, so a group that is
// partly hidden stays mixed.
void show_group(const char* name, const char* how) {
    bool all = match_abbrev(name, "all");
    for (TxtObject* o = txt_head; o; o = o->next) {
        if (!all && o->group_name != name) continue;
        if (match_abbrev(how, "on")) o->flags &= ~kTxtHidden;
        else if (match_abbrev(how, "toggle")) o->flags ^= kTxtHidden;
        else o->flags |= kTxtHidden;
    }
    redraw_unless_frozen();
}

void replace_button(const Args& a) {
    if (params.verbose >= 2)
        print_format("replacing `%s' button with `%s' with action `%s'\n", a.word(2), a.word(3), a.word(4));
    // This test stands before the search, so a refused command changes neither text nor action.
    if (file_command_mode) {
        report_message("!a txt action cannot be stored from a knot file's command line");
        return;
    }
    // Only the oldest object with exactly this text is changed; unlike click, the comparison
    // respects case.
    for (TxtObject* o = txt_head; o; o = o->next) {
        if (std::strcmp(o->text(), a.word(2)) != 0) continue;
        // The text is replaced first: that drops any live buffer, and the width below is measured
        // from the new s.
        txt_set_text(o, a.word(3));
        o->action = a.word(4);
        if (o->has_action()) txt_any_action = true;
        o->width = txt_text_width(o->font, o->s.c_str());
        // A fixed width keeps the box and centres the text in it: with 100 fixed and a text of 60,
        // inset is 20 and width 100. A text of 120 gives an inset of -10 and sticks out equally on
        // both sides.
        if (o->fixed_width > 0) {
            o->inset = (o->fixed_width - o->width) / 2;
            o->width = static_cast<int32_t>(o->fixed_width);
        } else {
            o->inset = 0;
        }
        return;
    }
    print_format("no button found with label `%s'\n", a.word(2));
}

// Apart from ypos, these forms act on the newest object still alive. The forms that set a text end
// in a redraw request; the live, selected and unknown ones return before it.
void set_form(const Args& a) {
    const char* what = a.word(2);
    // Handled before the object test because the pending y serves a later placement and needs no
    // existing object.
    if (match_abbrev(what, "ypos")) {
        txt_set_pending_y(a.value(3));
        return;
    }
    TxtObject* o = txt_current;
    // With no object to act on, only the two live forms report it; the others return silently.
    bool live_form = match_abbrev(what, "xinginfo") || match_abbrev(what, "dowker");
    if (!o) {
        if (live_form) report_message("!no txt objects to set");
        return;
    }
    if (match_abbrev(what, "name")) {
        if (!knot_name || !knot_name[0]) {
            report_message("!knot is not named");
            return;
        }
        txt_set_text(o, knot_name);
    } else if (match_abbrev(what, "lastloaded")) {
        if (last_loaded_file.empty()) {
            report_message("!knot is not named");
            return;
        }
        txt_set_text(o, last_loaded_file.c_str());
    } else if (match_abbrev(what, "xinginfo")) {
        // Only the buffer is made and registered here; its contents arrive with the frame's fill
        // step.
        txt_make_live(o, false);
        return;
    } else if (match_abbrev(what, "dowker")) {
        txt_make_live(o, true);
        return;
    } else if (match_abbrev(what, "selected")) {
        o->flags |= kTxtSelected;
        return;
    } else if (match_abbrev(what, "QXbuild")) {
        std::string text = format_to_string("Quixoran Version %.4f (build %d%s)", static_cast<double>(version_number),
                                            build_number, build_suffix.c_str());
        txt_set_text(o, text.c_str());
    } else {
        return;
    }
    if (!txt_frozen) redisplay_view_window();
}

// A centred label of the linking number and the writhe of the first component of a two-component
// link, made through the commands that compute them.
void hack_label() {
    static char buffer[108];
    if (knot.component_count == 2) {
        // The commands below run with silent set; the caller's value is put back before the label
        // is made.
        int saved = params.silent;
        params.silent = 1;
        execute_command_line("lnknum");
        // Read before the link is cut down to one component, since a linking number needs both.
        int lk = last_linking_signed_total;
        // The link is stored under |h, reduced to component 0 for the writhe, then loaded back, so
        // the knot on screen is the full link again when the label is created.
        execute_command_line("save |h");
        execute_command_line("keep 0");
        execute_command_line("writhe");
        int wr = last_writhe;
        execute_command_line("load |h");
        params.silent = saved;
        std::snprintf(buffer, sizeof buffer, "Lk = %d, Tw = ?, Wr = %d", lk, wr);
    } else {
        std::snprintf(buffer, sizeof buffer, "must have two components");
    }
    // The quotes keep the text one argument. The line then has three arguments and a first word
    // that is no keyword, so it comes back through txt_command to the screen form in create_forms.
    std::string line = format_to_string("txt c 60 \"%s\"", buffer);
    execute_command_line(line.c_str());
}

// The file form: the first line at h v, every further line one line below with the same h.
void create_from_file(const Args& a) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(a.word(4), "r", &f)) return;
    char line[kFileLineLimit + 1];
    bool first = true;
    TxtSettings& s = txt_settings();
    // fgets keeps the newline, which would otherwise end up in the label; it is turned into a
    // blank. An empty line is thus passed on as one blank.
    while (std::fgets(line, sizeof line, f)) {
        newlines_to_spaces(line);
        // Only the first piece uses the given v. The later ones pass "a", which places them by the
        // remembered y. No action is given to these labels.
        txt_create(static_cast<int>(kTxtScreen), 0, line, nullptr, a.word(1), first ? a.word(2) : "a", 0, a.value(1),
                   a.value(2), s.depth);
        first = false;
    }
    std::fclose(f);
}

// The creation forms by anchor and the fallback forms by argument count.
void create_forms(const Args& a) {
    // The order of the tests decides the form. Anchor words come first, then three leading numbers
    // with a text, then the screen form. So "txt 10 20 30 beep" is a world point with text beep,
    // while "txt 10 20 hello" is a screen label.
    TxtSettings& s = txt_settings();
    const char* w1 = a.word(1);
    if (keyword(w1, "bcomp")) {
        txt_create(static_cast<int>(kTxtComponentStart), a.int_value(2), a.word(3), a.word(4), nullptr, nullptr, 0, 0, 0, 0);
    } else if (keyword(w1, "ecomp")) {
        txt_create(static_cast<int>(kTxtComponentEnd), a.int_value(2), a.word(3), a.word(4), nullptr, nullptr, 0, 0, 0, 0);
    } else if (keyword(w1, "bead")) {
        // A bead position may be fractional, so it travels as bead_value, and the anchor index is
        // left 0.
        txt_create(static_cast<int>(kTxtBead), 0, a.word(3), a.word(4), nullptr, nullptr, a.value(2), 0, 0, 0);
    } else if (a.count >= 4 && a.is_number(1) && a.is_number(2) && a.is_number(3)) {
        txt_create(static_cast<int>(kTxtWorldPoint), 0, a.word(4), a.word(5), nullptr, nullptr, 0, a.value(1),
                   a.value(2), a.value(3));
    } else if (a.count >= 3) {
        // Only the screen form strips single quotes; the anchored and world forms pass the text as
        // typed.
        std::string text = unquoted(a.word(3));
        txt_create(static_cast<int>(kTxtScreen), 0, text.c_str(), a.word(4), a.word(1), a.word(2), 0, a.value(1),
                   a.value(2), s.depth);
    } else {
        report_format("!unknown option `%s'", w1);
    }
}

// The keyword options; false when the word selected none or its option was passed over.
bool keyword_option(const Args& a) {
    // False sends the command on to the file, exec, phantom and creation forms. That also happens
    // to a known keyword with an unsuitable count: "txt init now" ends as an unknown option. A
    // branch that reports its own error returns true, so that its words are not tried as a label
    // too.
    TxtSettings& s = txt_settings();
    const char* w = a.word(1);
    const char* w2 = a.word(2);
    const int n = a.count;
    if (keyword(w, "init")) {
        if (n != 1) return false;
        txt_reset_all();
    } else if (keyword(w, "colour")) {
        set_colour(a, s.text_colour);
    } else if (keyword(w, "bcolour")) {
        set_colour(a, s.border_colour);
    } else if (keyword(w, "fcolour")) {
        set_colour(a, s.fill_colour);
    } else if (keyword(w, "scolour")) {
        set_colour(a, s.selected_text_colour);
    } else if (keyword(w, "sfcolour")) {
        set_colour(a, s.selected_fill_colour);
    } else if (keyword(w, "border") || keyword(w, "fill") || keyword(w, "select") || keyword(w, "subwindows") ||
               keyword(w, "autohide")) {
        // A switch changes only with exactly one word after the keyword; other counts leave it
        // alone.
        if (n == 2) {
            if (keyword(w, "border")) apply_switch(&s.border, w2);
            else if (keyword(w, "fill")) apply_switch(&s.fill, w2);
            else if (keyword(w, "select")) apply_switch(&s.select, w2);
            else if (keyword(w, "autohide")) apply_switch(&txt_autohide, w2);
            else {
                redraw_unless_frozen();
                // view_subwindows is an int, so it is switched through a bool and stored back as 0
                // or 1.
                bool on = view_subwindows != 0;
                apply_switch(&on, w2);
                view_subwindows = on ? 1 : 0;
                if (!on) redisplay_window(PANEL_WINDOW);
            }
        }
        // Runs after each of these five keywords, so while autohide is on, even a border or fill
        // command counts as activity.
        start_autohide_if_on();
    } else if (std::strcmp(w, "hideall") == 0) {
        // The test above needs the whole word, because by four letters "hideall" would select
        // "hide". Existing objects each get a random delay between the two values: with 2 and 6, a
        // draw of 0.25 gives 3. With one value all get that value.
        double lo = n >= 2 ? a.value(2) : 5.2;
        double hi = n >= 3 ? a.value(3) : lo;
        for (TxtObject* o = txt_head; o; o = o->next) o->hide_delay = lo + (hi - lo) * rand_uniform();
        txt_note_activity();
    } else if (keyword(w, "hide")) {
        // Changes the delay that new objects copy; those already made keep theirs.
        if (n >= 2) s.hide_delay = a.value(2);
        txt_note_activity();
    } else if (keyword(w, "awake")) {
        // A word starting with a letter chooses the base time, anything else is the delay, so "-2"
        // is a number here. The cast is needed because isalpha is undefined for negative char
        // values.
        if (n == 2 && std::isalpha(static_cast<unsigned char>(w2[0]))) {
            if (match_abbrev(w2, "timer")) s.awake_from_timer = true;
            else if (match_abbrev(w2, "create")) s.awake_from_timer = false;
            else {
                report_format("!unknown option `%s'", w2);
                return true;
            }
        } else if (n >= 2) {
            s.awake_delay = a.value(2);
        }
        if (params.verbose >= 1)
            print_format("awake time is %.1f seconds after %s\n", s.awake_delay, s.awake_from_timer ? "timer" : "create");
    } else if (keyword(w, "hspace")) {
        if (n >= 2) s.hspace = a.value(2);
        print_format("hspace is %f\n", s.hspace);
    } else if (keyword(w, "lineskip")) {
        if (n == 2) s.lineskip = a.value(2);
        else print_format("lineskip is %f\n", s.lineskip);
    } else if (keyword(w, "voffset")) {
        // Missing values read as 0. The flag is set even for a zero offset, and new objects take
        // it from the settings until these are restored, for instance by pop or init.
        set_vector(&s.view_offset, a.value(2), a.value(3), a.value(4));
        s.extra_flags |= kTxtViewOffset;
    } else if (keyword(w, "expire")) {
        if (n >= 2) s.lifetime = a.value(2);
        if (params.verbose >= 2)
            print_format("txt objects expire %s after creation\n", format_duration(s.lifetime).c_str());
    } else if (keyword(w, "right")) {
        s.alignment = kTxtRight;
    } else if (keyword(w, "left")) {
        s.alignment = kTxtLeft;
    } else if (keyword(w, "centre")) {
        s.alignment = kTxtCentre;
    } else if (keyword(w, "depth")) {
        // No count is checked, so a bare "depth" sets 0; a bare "alpha" does the same, and bare
        // "clobber" or "silent" turn their setting off.
        s.depth = a.value(2);
    } else if (keyword(w, "font")) {
        if (n >= 2) {
            int f = a.int_value(2);
            // is_number is tested as well because the integer slot of a plain word could hold a
            // value in range and pass for a font.
            if (f >= 0 && f <= 6 && a.is_number(2)) s.font_number = f;
            else report_message("!invalid number, use from 0 to 6");
        }
    } else if (keyword(w, "space")) {
        if (n != 2) return false;
        // Only the first character counts. After "txt space _" a text typed as a_b is created as
        // "a b"; an empty word turns the replacement off.
        s.space_char = w2[0];
    } else if (keyword(w, "group")) {
        // The count selects the meaning: print the current group, set the group for new objects,
        // or show and hide an existing group.
        if (n == 1) print_format("group %s\n", s.group.c_str());
        else if (n == 2) s.group = w2;
        else if (n == 3) show_group(w2, a.word(3));
        else return false;
    } else if (keyword(w, "clobber")) {
        s.clobber = a.int_value(2) != 0;
    } else if (keyword(w, "silent")) {
        s.silent = a.int_value(2) != 0;
    } else if (keyword(w, "alpha")) {
        s.default_alpha = a.value(2);
    } else if (keyword(w, "push")) {
        txt_push_or_pop(true);
    } else if (keyword(w, "pop")) {
        txt_push_or_pop(false);
    } else if (keyword(w, "xing")) {
        if (match_abbrev(w2, "toggle")) txt_xing_labels = !txt_xing_labels;
        else txt_xing_labels = a.int_value(2) != 0;
        // Turning the labels off also removes those already made, which would otherwise stay on
        // screen.
        if (!txt_xing_labels) txt_delete_group_named(kTxtScratchGroup);
    } else if (std::strcmp(w, "on") == 0) {
        // The display words only set the switch; txt_command compares it with its earlier value
        // and requests the redraw.
        txt_display_off = 0;
    } else if (keyword(w, "off")) {
        txt_display_off = 1;
    } else if (keyword(w, "toggle")) {
        txt_display_off = !txt_display_off;
    } else if (keyword(w, "recolour")) {
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", w2);
        double c[3] = {1, 1, 1};
        // A spec that cannot be parsed changes nothing. The colour goes to existing objects; the
        // setting for new ones is not touched here.
        if (colour_spec_to_rgb(spec, nullptr, nullptr, nullptr, &c[0], &c[1], &c[2])) txt_recolour_all(c[0], c[1], c[2]);
    } else if (keyword(w, "replace")) {
        if (n != 4) return false;
        replace_button(a);
    } else if (keyword(w, "list")) {
        list_objects();
    } else if (keyword(w, "buttons")) {
        for (TxtObject* o = txt_head; o; o = o->next)
            if (o->has_action()) print_long(std::string(o->text()) + "|" + o->action + "\n");
    } else if (keyword(w, "delete")) {
        // The reserved words win over a prefix, so labels that begin with "all" are deleted with
        // "txt delete match all".
        if (n == 2 && match_abbrev(w2, "first")) txt_delete_object(txt_head);
        else if (n == 2 && match_abbrev(w2, "last")) txt_delete_object(txt_current);
        else if (n == 2 && match_abbrev(w2, "all")) txt_delete_all();
        else if (n == 2) txt_delete_by_prefix(w2);
        else if (n == 3 && match_abbrev(w2, "match")) txt_delete_by_prefix(a.word(3));
        else if (n == 3 && match_abbrev(w2, "group")) {
            txt_delete_group_named(a.word(3));
            redraw_unless_frozen();
        } else return false;
    } else if (keyword(w, "click")) {
        if (n != 2 && n != 3) return false;
        click_label(a);
    } else if (keyword(w, "unselect")) {
        // The word group is required: "txt unselect group menu" clears the selection in menu and
        // leaves other groups alone.
        if (n != 3 || !match_abbrev(w2, "group")) return false;
        for (TxtObject* o = txt_head; o; o = o->next)
            if (o->group_name == a.word(3)) o->flags &= ~kTxtSelected;
        redraw_unless_frozen();
    } else if (keyword(w, "enable") || keyword(w, "disable")) {
        uint32_t bit = match_abbrev(w2, "fill") ? kTxtFill : match_abbrev(w2, "select") ? kTxtSelectable : 0;
        if (!bit) {
            report_format("!unknown option `%s'", w2);
            return true;
        }
        bool enable = keyword(w, "enable");
        // Applies to every existing object in any group. The fill and select settings, which new
        // objects copy, stay as they are.
        for (TxtObject* o = txt_head; o; o = o->next) o->flags = enable ? o->flags | bit : o->flags & ~bit;
        redraw_unless_frozen();
    } else if (keyword(w, "set")) {
        set_form(a);
    } else if (keyword(w, "hack")) {
        hack_label();
    } else {
        return false;
    }
    return true;
}

// Handles two keywords tried after the options and the file form; true means the command was used
// up, even if exec found no object.
bool exec_or_phantom(const Args& a) {
    TxtSettings& s = txt_settings();
    const char* w = a.word(1);
    if (keyword(w, "exec")) {
        if (a.count < 2) {
            report_message("!wrong number of arguments");
            return true;
        }
        // Without a third argument the group is "", so exec then finds only objects in no group.
        // Unlike click, it compares case and does not unselect the group first.
        std::string group = a.word(3);
        for (TxtObject* o = txt_head; o; o = o->next)
            if (o->group_name == group && std::strcmp(o->text(), a.word(2)) == 0) {
                txt_press(o);
                break;
            }
        return true;
    }
    if (keyword(w, "phantom")) {
        const char* sample = a.word(2);
        // The sample is measured in the current font, and its width becomes the fixed width of new
        // boxes. An empty sample gives a negative width, which makes boxes fit their text again.
        // With "?" the width is only printed.
        double width = sample[0] ? txt_text_width(txt_font_handle(s.font_number), sample) : -1.08;
        if (a.count == 3 && std::strcmp(a.word(3), "?") == 0) print_format("%f\n", width);
        else s.fixed_width = width;
        return true;
    }
    return false;
}

// Tries the keyword options first, then the file form, then exec and phantom, and last the
// creation forms, so a keyword is never taken for a placement. It returns 1 on every path, and
// without graphics or in vj_mode it does nothing else.
int txt_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled || startup_options.vj_mode) return 1;
    Args a{argv, ints, doubles, types, argc};
    // Kept so that a redraw is requested below only when the command really changed the display
    // switch.
    int display_before = txt_display_off;
    if (!keyword_option(a)) {
        if (a.count == 4 && std::strcmp(a.word(3), "file") == 0) create_from_file(a);
        else if (!exec_or_phantom(a)) create_forms(a);
    }
    if (txt_display_off != display_before && !txt_frozen) redisplay_window(0);
    return 1;
}

}  // namespace

// Besides the command, this joins the overlay's reset to the announcement made by txt_reset_all,
// so that "txt init" also clears what the overlay holds of the freed objects.
void register_txt_commands() {
    register_command("txt", txt_command);
    txt_objects_reset.join(txt_overlay_reset);
}
