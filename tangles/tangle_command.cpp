// The tangle command: operation strings for the calculator and its settings (sense, padding,
// saved parameter sets, the template listing), and the template name suffix of the conway command.
#include <cstring>
#include <deque>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_command.h"
#include "tangles/tangle_operations.h"

std::string template_name_suffix;

namespace {

// One saved set of the tangle parameters; tgas is not part of it.
struct TangleParameterSet {
    int padding;
    double tgvas, tgspace, tgfuzz, tg1offset, tgzlow, tgzhigh;
};
std::deque<TangleParameterSet> tangle_parameter_stack;

void list_tangle_templates() {
    const TangleTemplateHooks& hooks = tangle_template_hooks();
    int count = hooks.count ? hooks.count() : 0;
    for (int k = 0; k < count; k++) {
        char c = 0;
        int holders = 0;
        if (hooks.entry && hooks.entry(k, &c, &holders))
            print_format("template: command: %c, nhold: %d\n", c, holders);
    }
    print_format("number of installed tangle templates is %d\n", count);
}

}  // namespace

// Keywords are compared whole and only from three characters on: any other word, every word of
// one or two characters included, is an operation string.
bool tangle_subcommand(const char* word1, const char* word2, int value2, int argc) {
    bool keyword = std::strlen(word1) >= 3;
    if (keyword && !std::strcmp(word1, "template")) {
        list_tangle_templates();
    } else if (keyword && !std::strcmp(word1, "sense")) {
        if (match_abbrev(word2, "math"))
            tangle_sense = 1;
        else if (match_abbrev(word2, "biology"))
            tangle_sense = 2;
        else
            report_message("!unrecognized option, should be one of: math   biology");
    } else if (keyword && !std::strcmp(word1, "clear")) {
        while (pop_tangle()) {
        }
    } else if (keyword && !std::strcmp(word1, "push")) {
        tangle_parameter_stack.push_back({tangle_padding, params.tgvas, params.tgspace, params.tgfuzz, params.tg1offset,
                                          params.tgzlow, params.tgzhigh});
    } else if (keyword && !std::strcmp(word1, "pop")) {
        if (tangle_parameter_stack.empty()) {
            report_message("!nothing to pop");
            return true;
        }
        TangleParameterSet set = tangle_parameter_stack.back();
        tangle_parameter_stack.pop_back();
        tangle_padding = set.padding;
        set_parameter("tgvas", 0, set.tgvas);
        set_parameter("tgspace", 0, set.tgspace);
        set_parameter("tgfuzz", 0, set.tgfuzz);
        set_parameter("tg1offset", 0, set.tg1offset);
        set_parameter("tgzlow", 0, set.tgzlow);
        set_parameter("tgzhigh", 0, set.tgzhigh);
    } else if (keyword && !std::strcmp(word1, "padding")) {
        if (argc == 2) tangle_padding = value2;
        print_text("tangle padding ");
        print_text(tangle_padding ? "on\n" : "off\n");
    } else {
        return run_tangle_calc_string(word1);
    }
    return true;
}

static int tangle_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (!std::strcmp(argv[0], "tang")) {
        report_message("!abbreviation `tang' has been removed, use `tangle' instead");
        return 1;
    }
    tangle_subcommand(argument_word(argv, 1, argc), argument_word(argv, 2, argc), ints[1], argc);
    return 1;
}

void register_tangle_commands() { register_command("tangle,tang", tangle_command); }
