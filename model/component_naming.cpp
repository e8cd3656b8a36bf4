// The name command: names for the knot and its components, kept in knot_name and in each
// component record's name field. Names never shadow a selection keyword or a number.
#include "model/component_naming.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/component_commands.h"
#include "model/knot_arrays.h"

// Reads the name command by its number of words and stores, lists or clears names. One word names
// the whole knot; two words name a component or, with "auto", number all components from a prefix.
// Both component forms check a name before store_name writes it into the record, and a successful
// change marks the knot dirty and announces the components to listeners. With no components the
// command does nothing at all, not even for the knot's own name.
static constexpr int kMaxNameLength = 20;     // an explicit name
static constexpr int kMaxAutoNameLength = kMaxComponentNameLength; // an automatic one is cut to this

static void refresh_component_panel() {
    knot_events.components_moved.announce();
}

// Unnamed components are left out, so the printed numbers may have gaps.
static void list_names() {
    if (knot_name) print_format("%s\n", knot_name);
    else print_text("knot is not named\n");
    for (int c = 0; c < knot.component_count; c++)
        if (knot.component_table[c].name[0]) print_format("%d: %s\n", c, knot.component_table[c].name);
}

static void reset_names() {
    set_knot_name(nullptr);
    // Every record, not only those in use: a record's other fields stay at its index when
    // components are rebuilt, and an old name must not come back with them.
    for (int c = 0; c < component_table_size(); c++) knot.component_table[c].name[0] = '\0';
}

static void name_knot(const char* word) {
    std::string name;
    for (const char* p = word; *p; p++) {
        // A typed backslash followed by n becomes one line break, and the extra step skips the n.
        // Any other backslash is kept as it is.
        if (p[0] == '\\' && p[1] == 'n') {
            name += '\n';
            p++;
        } else {
            name += *p;
        }
    }
    set_knot_name(name.c_str());
}

static void print_usage() {
    print_text("usage:\n");
    print_text("name KNOT-NAME\n");
    print_text("name COMPONENT-NUMBER COMPONENT-NAME\n");
}

// Uses the parser that classifies command arguments. Commands look up a name only when their word
// is text, so a name that reads as a number could not be used to select its component.
static bool is_plain_text(const char* name) {
    int i;
    double d;
    return parse_argument_value(name, &i, &d) == ARG_TEXT;
}

// Explicit names have at most 20 characters and are stored whole; a longer automatic name is cut
// to 21. The terminator fits because the field is longer than that limit.
static void store_name(int c, const char* name) {
    char* field = knot.component_table[c].name;
    size_t n = std::strlen(name);
    if (n > static_cast<size_t>(kMaxComponentNameLength)) n = kMaxComponentNameLength;
    std::memcpy(field, name, n);
    field[n] = '\0';
    print_format("component #%d named `%s'\n", c, knot.component_table[c].name);
}

static void name_component(const char* number, const char* name) {
    int n = 0;
    read_leading_int(number, &n);
    if (n < 0 || n >= knot.component_count) {
        report_formatted_int("!bad value (%d) for component number", n);
        return;
    }
    int length = static_cast<int>(std::strlen(name));
    if (length > kMaxNameLength) {
        report_format("!name `%s' is too long (%d), maximum length is %d", name, length, kMaxNameLength);
        return;
    }
    // With a null out the lookup answers 0 only for keywords and searches no components, so this
    // tests for reserved words without reporting an unknown name.
    if (find_component_by_name(name, nullptr) == 0) {
        report_formatted_string("!name `%s' is reserved, please choose another name", name);
        return;
    }
    // A single dot removes the component's name; it is tested before the text check so that it
    // need not pass as a name.
    if (std::strcmp(name, ".") == 0) {
        knot.component_table[n].name[0] = '\0';
    } else if (!is_plain_text(name)) {
        report_formatted_string("!name `%s' is not alphabetic, please choose another name", name);
        return;
    } else {
        store_name(n, name);
    }
    params.dirty = 1;
    refresh_component_panel();
}

// A format for one integer: exactly one conversion among d, i, o, u, x and X, with flags, width
// and precision but no '*' or length modifier; "%%" is plain text.
static bool is_single_integer_format(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] != '%') continue;
        // The index first steps past the percent sign; a second one is literal text and does not
        // count as a conversion.
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) i++;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') i++;
        if (i < format.size() && format[i] == '.') {
            i++;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') i++;
        }
        // A format that ends before its conversion letter is refused here too. Otherwise i rests
        // on the letter and the loop moves on from there.
        if (i >= format.size() || !std::strchr("diouxX", format[i])) return false;
        conversions++;
    }
    return conversions == 1;
}

// A plain prefix such as "k" becomes "k%d" and gives k0, k1 and so on. A prefix that already holds
// a percent sign gets nothing added, so "a%%" has no conversion and is refused.
static void name_automatically(const char* prefix) {
    std::string format = prefix;
    if (format.find('%') == std::string::npos) format += "%d";
    if (!is_single_integer_format(format)) {
        report_formatted_string("!prefix `%s' must hold one integer conversion, such as %%d or %%03d", prefix);
        return;
    }
    for (int c = 0; c < knot.component_count; c++) {
        char name[256];
        std::snprintf(name, sizeof name, format.c_str(), c);
        // snprintf has already limited the text to the buffer; this cuts it to 21 characters and
        // leaves a shorter name unchanged.
        name[kMaxAutoNameLength] = '\0';
        // A prefix of only "%d" fails here at component 0, since "0" is a number.
        if (!is_plain_text(name)) {
            report_formatted_string("!name `%s' is not alphabetic, please choose another name", name);
            return;
        }
        store_name(c, name);
    }
    refresh_component_panel();
    params.dirty = 1;
}

// The second word is tested first, so "name 2 auto" prints the usage instead of naming component 2
// "auto".
static void two_word_form(const char* word1, const char* word2) {
    if (std::strcmp(word2, "auto") == 0) {
        print_text("Usage:\n");
        print_text("name auto PREFIX\n");
        print_text("where PREFIX can be a simple string, or a string with printf-style format\n");
    } else if (std::strcmp(word1, "auto") == 0) {
        name_automatically(word2);
    } else {
        name_component(word1, word2);
    }
}

// A single word that matches "reset" or "init" clears the names, so it cannot become the knot's
// name.
void name_knot_or_component(const char* word1, const char* word2, int count) {
    if (knot.component_count == 0) return;
    if (match_abbrev(word1, "reset")) {
        if (count == 1) reset_names();
        else if (count == 2) two_word_form(word1, word2);
        else print_usage();
        return;
    }
    if (count == 0) list_names();
    else if (count == 1 && match_abbrev(word1, "init")) reset_names();
    else if (count == 1) name_knot(word1);
    else if (count == 2) two_word_form(word1, word2);
    else print_usage();
}

// Absent words are passed as empty strings, so the callee never receives a null pointer.
static int name_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    name_knot_or_component(argc >= 1 ? argv[1] : "", argc >= 2 ? argv[2] : "", argc);
    return 1;
}

void register_component_naming_commands() { register_command("name", name_command, kOpenInClosedWorld); }
