// Owns pdfout and its converter path: the script QX-eps2pdf gets the converter path, the PDF
// name and a scratch name as string globals set directly in the default Lua machine (never
// composed into a line of Lua or of commands), writes the EPS with psout while psout keeps quiet
// and converts it into the scratch file, which pdfout installs through the output routine.
#include "export/pdf_output.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/ps_fragments.h"
#include "model/knot_arrays.h"

PdfScriptHooks pdf_script_hooks;

namespace {

std::string& converter_path() {
    static std::string path = "not set";
    return path;
}

// Copies the converter's PDF into the output stream; false when it is missing, empty, not a
// regular file or a read or write failed.
bool copy_pdf(const std::string& from, FILE* to) {
    FILE* in = open_regular_file(from, "rb");
    if (!in) return false;
    std::vector<char> piece(1 << 16);
    size_t total = 0;
    bool ok = true;
    for (;;) {
        size_t n = std::fread(piece.data(), 1, piece.size(), in);
        if (n > 0 && std::fwrite(piece.data(), 1, n, to) != n) ok = false;
        total += n;
        if (n < piece.size() || !ok) break;
    }
    ok = ok && !std::ferror(in) && total > 0;
    std::fclose(in);
    return ok;
}

}  // namespace

int pdfout_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* first = argument_word(argv, 1, argc);
    if (std::strcmp(first, "-path") == 0) {
        if (argc == 2) converter_path() = argv[2];
        else print_formatted_string("path is `%s'\n", converter_path().c_str());
        return 1;
    }
    if (knot.bead_count == 0) {
        print_text("nothing to output\n");
        return 1;
    }
    std::string name = argc >= 1 && first[0] ? first : "knot.pdf";
    if (!ends_with_nocase(name, ".pdf")) name += ".pdf";
    const PdfScriptHooks& h = pdf_script_hooks;
    if (!h.scripts_refused || !h.set_string_global) {
        report_message("!Lua is not available in this program, no PDF written");
        return 1;
    }
    if (h.scripts_refused()) return 1;
    if (!h.set_string_global("eps2pdfConverter", converter_path().c_str()) ||
        !h.set_string_global("eps2pdfFilename", name.c_str())) {
        report_message("!no Lua machine, no PDF written");
        return 1;
    }
    // The PDF goes out through the output routine like every other file: the target is taken
    // (or refused) first, the converter writes into the scratch folder, and the routine installs
    // the result only when every byte was written.
    FILE* out = open_output_file(name.c_str(), false);
    if (!out) return 1;
    // The scratch folder is the program's own (mode 0700), so a plain name there is safe; it
    // holds no host name, which may hold what a command line would read.
    static int scratch_count = 0;
    const std::string& folder = scratch_directory();
    const std::string scratch = folder.empty() ? "" : folder + "/pdfout-" + std::to_string(++scratch_count);
    const std::string scratch_pdf = scratch + ".pdf";
    if (scratch.empty() || !h.set_string_global("eps2pdfScratch", scratch_pdf.c_str())) {
        discard_output(out);
        report_message("!no scratch file for the PDF, no PDF written");
        return 1;
    }
    ps_projection.quiet = 1;
    execute_command_line("lua do QX-eps2pdf");
    ps_projection.quiet = 0;
    h.set_string_global("eps2pdfScratch", "");
    const bool made = copy_pdf(scratch_pdf, out);
    std::remove(scratch_pdf.c_str());
    std::remove((scratch + ".eps").c_str());
    // The script reports its own failures; a PDF that did not arrive is not announced as written.
    if (!made) {
        discard_output(out);
        report_formatted_string("!no PDF written to `%s'", name.c_str());
        return 1;
    }
    if (!finish_output(out, true)) return 1;
    print_formatted_string("PDF written to `%s'.\n", name.c_str());
    return 1;
}
