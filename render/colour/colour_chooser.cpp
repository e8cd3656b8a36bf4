// The colour chooser scene: every database colour as a box in RGB space with a clickable unknot,
// built by composing command lines so scripts see exactly what a user could type.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "render/colour/colour.h"

// A name goes into composed command lines as a word; a character that the command language reads
// as a separator, a quote, a substitution or an escape would let a colour file run commands.
static bool safe_colour_name(const std::string& name) {
    return name.find_first_of(";\"%\\") == std::string::npos;
}

// Colour (R, G, B) sits at 20 c/255 - 10 on each axis, so the cube spans -10 .. 10; the k-th
// unknot made is component k because the scene starts from "delete all".
void showColours() {
    // The unknots must add to the scene, but the user's next construction must start a knot of its
    // own again, not join the chooser's components.
    const int kept_new = params.new_;
    load_default_colours();
    execute_command_line("delete all");
    execute_command_line("new = false");
    execute_command_line("select init");
    execute_command_line("alias ~clickOnColour nop");
    const bool chatty = params.Debug || params.verbose > 3;
    std::unordered_map<PackedColour, std::string> seen;
    int k = 0;
    for (const NamedColourEntry& c : distinct_colour_entries()) {
        const std::string& N = c.display;
        if (chatty) std::printf("%s ", N.c_str());
        const PackedColour packed = static_cast<PackedColour>(c.R + 256 * c.G + 65536 * c.B) + 0xFF000000u;
        auto it = seen.find(packed);
        if (it != seen.end()) {
            std::printf("\n\n*** colour %s already seen as %s\n", c.entry.c_str(), it->second.c_str());
            continue;
        }
        seen.emplace(packed, c.entry);
        if (!safe_colour_name(N)) {
            report_formatted_string("!colour name `%s' skipped: it holds a command character", N.c_str());
            continue;
        }
        execute_command_line(("block colour " + N).c_str());
        char P[200];
        std::snprintf(P, sizeof P, "%f %f %f", 20.0 * c.R / 255 - 10, 20.0 * c.G / 255 - 10, 20.0 * c.B / 255 - 10);
        execute_command_line(("block create " + N + " at " + P + " size  .4 .4 .4 \n").c_str());
        execute_command_line("unknot 3 .1");
        execute_command_line((std::string("translate ") + P + " last").c_str());
        const std::string T = N + " " + std::to_string(c.R) + " " + std::to_string(c.G) + " " + std::to_string(c.B);
        print_text((T + "\n").c_str());
        const std::string S = "select action " + std::to_string(k) + " \"" + T + "\" \"~clickOnColour " +
                              std::to_string(c.R) + " " + std::to_string(c.G) + " " + std::to_string(c.B) + " " +
                              N + "\"";
        print_text((S + "\n").c_str());
        execute_command_line(S.c_str());
        k++;
    }
    if (chatty) std::printf("\n");
    execute_command_line("select on");
    execute_command_line("sradius = 0.1");
    execute_command_line("txt on");
    execute_command_line("mode s");
    params.new_ = kept_new;
}
