// Owns pdfout and its converter path: the script QX-eps2pdf gets the converter path and the PDF
// name as string globals set directly in the default Lua machine (never composed into a line of
// Lua or of commands), and writes the EPS with psout while psout keeps quiet.
#include "export/pdf_output.h"

#include <sys/stat.h>

#include <cstring>

#include "core/output.h"
#include "core/strings.h"
#include "export/ps_fragments.h"
#include "model/knot_arrays.h"

PdfScriptHooks pdf_script_hooks;

namespace {

std::string& converter_path() {
    static std::string path = "not set";
    return path;
}

// The identity of a file (device, inode, size, modification time), or none: a PDF that is there
// afterwards and differs from what was there before was written by this run.
struct FileStamp {
    bool exists = false;
    struct stat st {};
};

FileStamp stamp_of(const std::string& name) {
    FileStamp s;
    s.exists = ::stat(name.c_str(), &s.st) == 0 && S_ISREG(s.st.st_mode);
    return s;
}

bool same_file_state(const FileStamp& a, const FileStamp& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino && a.st.st_size == b.st.st_size &&
           a.st.st_mtim.tv_sec == b.st.st_mtim.tv_sec && a.st.st_mtim.tv_nsec == b.st.st_mtim.tv_nsec;
}

}  // namespace

const std::string& pdf_converter_path() { return converter_path(); }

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
    if (!h.lua_refused || !h.set_string_global) {
        report_message("!Lua is not available in this program, no PDF written");
        return 1;
    }
    if (h.lua_refused()) return 1;
    if (!h.set_string_global("eps2pdfConverter", converter_path().c_str()) ||
        !h.set_string_global("eps2pdfFilename", name.c_str())) {
        report_message("!no Lua machine, no PDF written");
        return 1;
    }
    const FileStamp before = stamp_of(name);
    ps_projection.quiet = 1;
    execute_command_line("lua do QX-eps2pdf");
    ps_projection.quiet = 0;
    const FileStamp after = stamp_of(name);
    // The script reports its own failures; a PDF that is not there (or is the old one) is not
    // announced as written.
    if (!after.exists || same_file_state(before, after)) {
        report_formatted_string("!no PDF written to `%s'", name.c_str());
        return 1;
    }
    print_formatted_string("PDF written to `%s'.\n", name.c_str());
    return 1;
}
