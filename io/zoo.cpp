// Owns the zoos (the map of named knot collections and the current zoo) and the zoo command.
// Cells hold full copies of their knots; only load and f write the current knot.
#include "io/zoo.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <map>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "io/knot_tables.h"
#include "io/native_knot.h"
#include "model/knot_arrays.h"

// Keeps named collections of knots in memory and carries out the zoo command on them. zoo_command
// picks a helper by its first word; knots come in from native files or from the current knot, rest
// in the cells of a zoo, and go out to the current knot or a movie file. The helpers share zoo_map
// and current_zoo, a pointer into that map, so adding, loading and exporting need a zoo that was
// made or set before. A reset clears the map and the pointer together.
static Zoo* find_zoo(const std::string& name);
static void clear_zoos();

namespace {

std::map<std::string, Zoo> zoo_map;  // std::string orders by bytes, a prefix first
// Null or an element of zoo_map. Map elements don't move when others are inserted, so the pointer
// holds until the map is cleared.
Zoo* current_zoo = nullptr;
// Number for the next zoo made without a name. clear_zoos leaves it alone: after zoo1 and zoo2
// comes zoo3, even if the map was emptied in between.
int zoo_counter = 1;

// The lookup creates the zoo or finds the one already under that name, whose cells are then
// dropped. Either way it becomes the current zoo.
void new_zoo(const std::string& name) {
    Zoo& zoo = zoo_map[name];
    zoo.name = name;
    zoo.cells.clear();
    current_zoo = &zoo;
    print_format("created zoo `%s'\n", name.c_str());
}

// Fits clear_zoos to the signature of a reset hook; the value passes through unchanged.
uint64_t clear_zoos_on_reset(uint64_t value) {
    clear_zoos();
    return value;
}

void zoo_test() {
    // Cells are gathered here and moved into the map only after all 36 files were opened. A
    // missing table entry or file returns early, with the zoos and the current zoo as they were.
    std::vector<ZooCell> cells;
    cells.reserve(36);
    for (int i = 1; i <= 36; i++) {
        std::string name;
        if (!table_index_to_knot(i, nullptr, nullptr, nullptr, &name)) return;
        FILE* f = nullptr;
        if (!open_file_on_search_path(name.c_str(), "rb", &f)) return;
        cells.emplace_back();
        cells.back().name = name;
        Knot::readNativeFile(f, cells.back().knot);  // a failed read keeps what it read
        std::fclose(f);
    }
    Zoo& zoo = zoo_map["basic"];
    zoo.name = "basic";
    zoo.cells = std::move(cells);
    current_zoo = &zoo;
}

void zoo_list(const char* word, int count) {
    if (zoo_map.empty()) {
        print_text("no zoos\n");
        return;
    }
    // count includes the option word, so 2 means that one zoo name followed it. With any other
    // count all zoos are listed with their sizes.
    if (count == 2) {
        Zoo* zoo = find_zoo(word);
        if (!zoo) return;
        print_format("Zoo %s\n", zoo->name.c_str());
        for (ZooCell& cell : zoo->cells) {
            std::string line = cell.name + ": " + pluralize(cell.knot.numVertices(), "edge") + ", " +
                               pluralize(cell.knot.numFilaments(), "filament") + "\n";
            print_std_string(line);
        }
        return;
    }
    for (auto& entry : zoo_map) print_std_string(entry.first + ": " + pluralize(static_cast<int>(entry.second.cells.size()), "cell") + "\n");
}

void zoo_load(const char* word, bool integer, int index) {
    if (!current_zoo) {
        report_message("!no current zoo");
        return;
    }
    std::vector<ZooCell>& cells = current_zoo->cells;
    if (cells.empty()) {
        report_message("!current zoo has no cells");
        return;
    }
    ZooCell* cell = nullptr;
    // A word typed as an integer is an index from 0, not a name: with 3 cells, 0 to 2 are accepted
    // and 3 is refused.
    if (integer) {
        if (index < 0 || index >= static_cast<int>(cells.size())) {
            report_message(("!invalid index " + std::to_string(index) + ", zoo has only " +
                            pluralize(static_cast<int>(cells.size()), "cell")).c_str());
            return;
        }
        cell = &cells[index];
    } else {
        // Names need not be unique, as zoo_add calls each unnamed knot `cell'. The first match
        // wins; later ones can be reached by index.
        for (ZooCell& c : cells)
            if (c.name == word) {
                cell = &c;
                break;
            }
        if (!cell) {
            report_format("!zoo `%s' has no cell with name `%s'", current_zoo->name.c_str(), word);
            return;
        }
    }
    // A cell from `zoo create' holds a command and was given no knot, so the command is printed
    // and the current knot stays.
    if (!cell->create_command.empty()) {
        print_format("would use command `%s' to create the cell's knot\n", cell->create_command.c_str());
        return;
    }
    // The cell keeps its knot and can be loaded again. knot_changed comes after the copy, when the
    // new knot is in place.
    cell->knot.copyToGlobalKnot();
    knot_changed();
}

void zoo_dir(const char* path, int count) {
    if (count != 2) {
        print_text("Usage: zoo dir DIRECTORY-PATH\n");
        return;
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        report_formatted_string("!directory `%s' does not exist", path);
        return;
    }
    // A path that is not a directory is refused before any zoo is made.
    DIR* dir = S_ISDIR(st.st_mode) ? opendir(path) : nullptr;
    if (!dir) {
        report_formatted_string("!can't list directory `%s'", path);
        return;
    }
    // Made only once the directory is open, so a refused path leaves the current zoo alone. The
    // path as typed becomes the name, and giving the same path again refills that zoo instead of
    // adding to it.
    new_zoo(path);
    // readdir promises no sorted order, so cell indexes need not follow the file names.
    while (struct dirent* entry = readdir(dir)) {
        std::string file = std::string(path) + "/" + entry->d_name;
        struct stat fst;
        // stat follows symbolic links, so a link to a regular file is read, while subdirectories,
        // `.' and `..' are passed over.
        if (stat(file.c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) continue;
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) continue;
        // A fresh cell for each file: whatever a failed read left in it goes away at the end of
        // the pass.
        ZooCell cell;
        params.silent = 1;
        int ok = Knot::readNativeFile(f, cell.knot);
        params.silent = 0;
        std::fclose(f);
        if (ok) {
            current_zoo->cells.push_back(std::move(cell));
            print_format("added `%s' to zoo\n", file.c_str());
        } else {
            print_format("ignoring `%s': %s\n", file.c_str(), native_knot_read_problem().c_str());
        }
        if (graphics_enabled) print_text("\t");
    }
    closedir(dir);
}

void zoo_add(const char* word, int count) {
    if (knot.component_count == 0) {
        report_message("!nothing to add");
        return;
    }
    if (!current_zoo) {
        report_message("!no current zoo");
        return;
    }
    ZooCell cell;
    cell.knot.copyFromGlobalKnot();
    // Any count but 2 gives the name `cell', also when several words follow the option.
    cell.name = count == 2 ? word : "cell";
    current_zoo->cells.push_back(std::move(cell));
    if (params.verbose >= 2) print_format("current knot added to zoo `%s'\n", current_zoo->name.c_str());
}

// The current knot is replaced only by a file read whole; otherwise it stays as it was and the
// message says why.
void zoo_f(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f)) return;
    Knot k;
    KnotFileMessageHook notes = knot_file_message_hook;
    knot_file_message_hook = nullptr;  // the reason comes once, in the refusal
    int ok = Knot::readNativeFile(f, k);
    // Put back ahead of the branch, so that later reads have their hook again whether this one
    // succeeded or not.
    knot_file_message_hook = notes;
    std::fclose(f);
    if (ok) {
        k.copyToGlobalKnot();
        knot_changed();
    } else {
        report_format("!knot not read from `%s': %s", name, native_knot_read_problem().c_str());
    }
}

void zoo_movie(const char* name, int count) {
    if (!current_zoo) {
        report_message("!no current zoo");
        return;
    }
    if (current_zoo->cells.empty()) {
        report_message("!current zoo has no cells");
        return;
    }
    if (count != 2) {
        print_text("Usage: zoo movie MOVIE-FILE\n");
        return;
    }
    std::vector<Knot*> knots;
    knots.reserve(current_zoo->cells.size());
    // The pointers reach into the cells vector, so no cell may be added or removed until
    // write_knots_to_file has returned.
    for (ZooCell& cell : current_zoo->cells) knots.push_back(&cell.knot);
    if (!write_knots_to_file(name, knots.data(), knots.size())) return;
    print_format("exported movie to file `%s'\n", name);
}

}  // namespace

// Exact lookup; reports "!no zoo with name `%s'" and gives null when absent.
static Zoo* find_zoo(const std::string& name) {
    auto it = zoo_map.find(name);
    if (it == zoo_map.end()) {
        report_formatted_string("!no zoo with name `%s'", name.c_str());
        return nullptr;
    }
    return &it->second;
}

// Both go together, since a current_zoo left set would point at a destroyed element.
static void clear_zoos() {
    zoo_map.clear();
    current_zoo = nullptr;
}

// The reader's message hook the zoo command installs: "!" texts reported, others printed.
static void zoo_message_sink(const char* text) {
    // The `!' stays on the text, as in the other messages this code reports. Printed texts get
    // their line end here.
    if (text[0] == '!') {
        report_message(text);
    } else {
        print_text(text);
        print_text("\n");
    }
}

// argc counts the words after `zoo', the option included: `zoo list NAME' gives 2. The result is 1
// even after a refusal, so errors show only as messages.
static int zoo_command(char argv[][260], int* ints, double*, unsigned char* types, int argc) {
    // Set on every call and left in place afterwards; zoo_f takes it out for the length of one
    // read.
    knot_file_message_hook = zoo_message_sink;
    const char* option = argument_word(argv, 1, argc);
    const char* word2 = argument_word(argv, 2, argc);
    const int count = argc;
    if (!std::strcmp(option, "init")) {
        clear_zoos();
    } else if (!std::strcmp(option, "test")) {
        zoo_test();
    } else if (!std::strcmp(option, "stest")) {
        read_home_script("75trefoils.qxs");
    } else if (!std::strcmp(option, "list")) {
        zoo_list(word2, count);
    } else if (!std::strcmp(option, "load")) {
        // argument_word counts from 1 but types and ints from 0, so the second word is described
        // by types[1] and ints[1]. The count is tested first, as types[1] means nothing without a
        // second word.
        zoo_load(word2, count >= 2 && types[1] == ARG_INT, ints[1]);
    } else if (!std::strcmp(option, "create")) {
        if (!current_zoo) {
            report_message("!no current zoo");
        } else if (count != 2) {
            print_text("Usage: zoo create CREATE-COMMAND\n");
        } else {
            // The command is stored, not run. zoo_load knows such a cell by its non-empty
            // create_command.
            current_zoo->cells.emplace_back();
            current_zoo->cells.back().create_command = word2;
            print_format("create command `%s' added to zoo `%s'\n", word2, current_zoo->name.c_str());
        }
    } else if (!std::strcmp(option, "dir")) {
        zoo_dir(word2, count);
    } else if (!std::strcmp(option, "2sap")) {
        if (count <= 1) print_text("Usage: zoo 2sap fileName zooName\n       zoo 2sap fileName\n");
    } else if (!std::strcmp(option, "sequence")) {
        if (count != 2 && count != 3) print_text("Usage: zoo sequence fileName zooName\n       zoo sequence fileName\n");
        // It reads no file, so it must not say that it loaded one.
        else report_formatted_string("!zoo sequence reads no file (`%s'): open it with `sequence open' and add "
                                     "each knot with `zoo add'", word2);
    } else if (!std::strcmp(option, "new")) {
        // Any count but 2 takes a numbered name, and only then does the counter move on.
        if (count == 2) new_zoo(word2);
        else new_zoo("zoo" + std::to_string(zoo_counter++));
    } else if (!std::strcmp(option, "add")) {
        zoo_add(word2, count);
    } else if (!std::strcmp(option, "set")) {
        // For an unknown name find_zoo has already reported the problem, and the current zoo stays
        // as it was.
        if (count != 2) {
            print_text("Usage: zoo set ZOO-NAME\n");
        } else if (Zoo* zoo = find_zoo(word2)) {
            current_zoo = zoo;
            print_format("current zoo set to `%s'\n", zoo->name.c_str());
        }
    } else if (!std::strcmp(option, "s")) {
    } else if (!std::strcmp(option, "f")) {
        zoo_f(word2);
    } else if (!std::strcmp(option, "movie")) {
        zoo_movie(word2, count);
    } else {
        report_formatted_string("!unknown option `%s'", option);
    }
    return 1;
}

// The hook is registered along with the command so that a reset also drops the zoos the command
// has built up.
void register_zoo_command() {
    register_command("zoo", zoo_command);
    register_reset_hook(clear_zoos_on_reset, "zoos");
}
