// Owns the plug-in libraries loaded with the dynamic loader and the function table offered to them.
// Native code is loaded only from absolute execute-path folders and never while secure mode (or a
// knot file's command line) runs; what a library writes into the knot goes through a buffer of ours.
#include "interop/plugins.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "core/view_requests.h"
#include "interop/plugin_api.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

static std::string plugin_file_name(const char* name);

namespace {

constexpr int kFirstSlotCount = 10;
constexpr int kMaxSlots = 108;

struct PluginSlot {
    std::unique_ptr<char[]> name;   // free when null
    std::unique_ptr<char[]> file_name;
    void* handle = nullptr;
    PluginInit init = nullptr;
    PluginCallback callback = nullptr;
};

std::vector<PluginSlot> plugin_slots;
std::string plugin_callback_name;

struct UpdatePlugin {
    void* handle = nullptr;
    PluginKnotEntry update = nullptr, copy = nullptr, paste = nullptr;
    bool opened = false;
    bool loaded_by_step = false;
    bool complained = false;   // the relaxation step's failed load has been reported
    PluginKnotRecord record = {0, 0, nullptr};
} update_plugin;

struct Generator {
    void* handle = nullptr;
    PluginGenerator generate = nullptr;
    bool loaded = false;
    bool initialised = false;
} generator;

int pending_component_beads = -1;   // set by start_component, used by finish_component

// A library name may not name a folder: it is looked for only in the execute path's folders.
bool plugin_name_acceptable(const char* name, bool speak) {
    if (!name || !*name) {
        if (speak) report_message("!no plug-in name given");
        return false;
    }
    if (std::strchr(name, '/') || std::strstr(name, "..")) {
        if (speak) report_format("!plug-in name `%s' refused: it may not hold `/' or `..'", name);
        return false;
    }
    return true;
}

bool native_code_refused(const char* what, bool speak) {
    if (!secure_mode && !file_command_mode) return false;
    if (speak) report_format("!secure mode: not loading plug-in `%s'", what);
    return true;
}

// The library's path in the first absolute execute-path folder that holds it; "" when none does.
// Relative entries (".", a folder named from the working directory) are skipped: what the working
// directory holds must never decide which native code runs.
std::string find_plugin_file(const std::string& file_name) {
    for (const std::string& folder : search_list('x')) {
        if (folder.empty() || folder[0] != '/') continue;
        std::string path = folder + "/" + file_name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

void free_slot(PluginSlot& slot, bool say_closing) {
    if (say_closing && slot.init) print_formatted_string("closing old `%s' plugin\n", slot.name.get());
    if (slot.handle) dlclose(slot.handle);
    slot = PluginSlot();
}

std::unique_ptr<char[]> copy_text(const std::string& s) {
    std::unique_ptr<char[]> out(new char[s.size() + 1]);
    std::memcpy(out.get(), s.c_str(), s.size() + 1);
    return out;
}

PluginSlot* slot_named(const char* name) {
    for (PluginSlot& slot : plugin_slots)
        if (slot.name && std::strcmp(slot.name.get(), name) == 0) return &slot;
    return nullptr;
}

// ---- the functions offered to plug-ins (C signatures of interop/plugin_api.h)

extern "C" void plugin_set_callback(const char* name) {
    plugin_callback_name = name ? name : "";
    print_formatted_string("plugin callback is `%s'\n", plugin_callback_name.c_str());
}

extern "C" int plugin_rand_integer(int lo, int hi) { return rand_integer(lo, hi); }
extern "C" double plugin_rand_uniform() { return rand_uniform(); }
extern "C" double* plugin_random_unit_vector(double out[3]) {
    random_unit_vector(reinterpret_cast<Vec3*>(out));
    return out;
}
extern "C" double* plugin_zero_vector(double out[3]) {
    out[0] = out[1] = out[2] = 0;
    return out;
}
extern "C" double* plugin_mult_vector(double out[3], double v[3], double s) {
    for (int i = 0; i < 3; i++) out[i] = s * v[i];
    return out;
}
extern "C" double* plugin_add_vector(double out[3], double a[3], double b[3]) {
    for (int i = 0; i < 3; i++) out[i] = a[i] + b[i];
    return out;
}

// Empties the knot and hands the plug-in room for n beads, reserved first.
extern "C" double* plugin_start_component(int n) {
    if (n < 1 || !reserve_for_construction(n, 1, 1)) return nullptr;
    save_undo_state();
    delete_component(0, "all", 1);
    pending_component_beads = n;
    return &knot.bead_positions[knot.bead_count].x;
}

extern "C" int plugin_finish_component() {
    if (pending_component_beads < 0) return 0;
    append_component(pending_component_beads, 1);
    pending_component_beads = -1;
    request_view_redisplay();
    return 1;
}

extern "C" int plugin_send_command(const char* line) { return execute_command_line(line ? line : ""); }

struct OfferedFunction {
    char name[19];
    void* address;
};

// Function pointers travel as void* through dlsym-style lookup, as POSIX allows.
template <typename F>
void* as_address(F f) {
    return reinterpret_cast<void*>(f);
}

const OfferedFunction kOfferedFunctions[] = {
    {"rand_integer", as_address(plugin_rand_integer)},
    {"rand_uniform", as_address(plugin_rand_uniform)},
    {"random_unit_vector", as_address(plugin_random_unit_vector)},
    {"zero_vector", as_address(plugin_zero_vector)},
    {"mult_vector", as_address(plugin_mult_vector)},
    {"add_vector", as_address(plugin_add_vector)},
    {"start_component", as_address(plugin_start_component)},
    {"finish_component", as_address(plugin_finish_component)},
    {"send_command", as_address(plugin_send_command)},
};

extern "C" void* plugin_lookup(const char* name) {
    for (const OfferedFunction& f : kOfferedFunctions)
        if (name && std::strcmp(f.name, name) == 0) return f.address;
    report_formatted_string("!can't find function `%s'", name ? name : "");
    return nullptr;
}

template <typename F>
F symbol(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}

// ---- named plug-ins

void ensure_slots() {
    if (!plugin_slots.empty()) return;
    plugin_slots.resize(kFirstSlotCount);
    print_formatted_int("space for %d plugins allocated\n", kFirstSlotCount);
}

void load_named_plugin(const char* name) {
    if (!plugin_name_acceptable(name, true) || native_code_refused(name, true)) return;
    if (PluginSlot* old = slot_named(name)) free_slot(*old, true);
    PluginSlot* slot = nullptr;
    for (PluginSlot& s : plugin_slots)
        if (!s.name) {
            slot = &s;
            break;
        }
    if (!slot) {
        report_message("!no available plugins");
        return;
    }
    std::string file_name = plugin_file_name(name);
    slot->name = copy_text(name);
    slot->file_name = copy_text(file_name);
    print_formatted_string("looking for `%s'\n", file_name.c_str());
    std::string path = find_plugin_file(file_name);
    if (path.empty()) {
        // A slot without a library could only be called into nothing: it is freed.
        report_formatted_string("!can't open file `%s'", file_name.c_str());
        free_slot(*slot, false);
        return;
    }
    slot->handle = dlopen(path.c_str(), RTLD_LAZY);
    if (!slot->handle) {
        report_formatted_string("!can't load library from `%s'", path.c_str());
        free_slot(*slot, false);
        return;
    }
    slot->init = symbol<PluginInit>(slot->handle, "init");
    if (!slot->init) {
        report_message("!can't find init() function!");
        free_slot(*slot, false);
        return;
    }
    print_formatted_string("loaded plugin from `%s'\n", path.c_str());
    // A plug-in that names no callback must not inherit the one named by the plug-in before it.
    plugin_callback_name.clear();
    slot->init(0, "hello from Quixoran", plugin_set_callback, plugin_lookup);
    slot->callback = plugin_callback_name.empty()
                         ? nullptr
                         : symbol<PluginCallback>(slot->handle, plugin_callback_name.c_str());
    if (!slot->callback) {
        report_message("!can't find plugin callback function!");
        free_slot(*slot, true);
    }
}

// N not above the present count changes nothing; a larger table keeps the loaded plug-ins.
void allocate_slots(int n) {
    if (n > kMaxSlots) {
        report_format("!absurd value of `%d' plugins requested (maximum is %d), ignoring you...", n, kMaxSlots);
        return;
    }
    if (n <= static_cast<int>(plugin_slots.size())) return;
    plugin_slots.resize(n);
    print_formatted_int("space for %d plugins allocated\n", n);
}

// ---- the update plug-in

// speak false keeps every message back (the relaxation step's repeated tries after a failure).
bool open_update_plugin(bool speak) {
    if (update_plugin.opened) {
        if (speak) report_message("!plugin already opened");
        return true;
    }
    std::string file_name = plugin_file_name("update");
    if (native_code_refused(file_name.c_str(), speak)) return false;
    std::string path = find_plugin_file(file_name);
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY);
    if (!handle) {
        if (speak) report_formatted_string("!can't open plugin `%s'", file_name.c_str());
        return false;
    }
    if (speak) print_formatted_string("Opened library `%s'\n", path.c_str());
    PluginKnotEntry entries[3];
    const char* names[3] = {"update", "copy", "paste"};
    for (int i = 0; i < 3; i++) {
        entries[i] = symbol<PluginKnotEntry>(handle, names[i]);
        if (!entries[i]) {
            if (speak) report_format("!can't find %s() function", names[i]);
            dlclose(handle);
            return false;
        }
    }
    if (speak) print_text("Found update(), copy(), and paste() functions!\n");
    update_plugin.handle = handle;
    update_plugin.update = entries[0];
    update_plugin.copy = entries[1];
    update_plugin.paste = entries[2];
    update_plugin.opened = true;
    return true;
}

void close_update_plugin() {
    if (!update_plugin.opened) {
        report_message("!not loaded");
        return;
    }
    dlclose(update_plugin.handle);
    update_plugin.handle = nullptr;
    update_plugin.update = update_plugin.copy = update_plugin.paste = nullptr;
    update_plugin.opened = false;
    update_plugin.loaded_by_step = false;
}

// The record always describes the present arrays: one left from an earlier call could point at
// arrays the allocator has since replaced.
PluginKnotRecord* present_record() {
    update_plugin.record.unused = 0;
    update_plugin.record.bead_count = knot.bead_count;
    update_plugin.record.positions = knot.bead_count > 0 ? &knot.bead_positions[0].x : nullptr;
    return &update_plugin.record;
}

// copy writes the present number of beads into a buffer of ours; the knot then becomes one
// component over all of them, its closed word kept.
void copy_from_update_plugin() {
    int n = knot.bead_count;
    if (!reserve_for_construction(n, 1, 1)) return;
    std::vector<double> buffer(3 * static_cast<size_t>(n) + 3, 0.0);
    PluginKnotRecord record = {0, n, buffer.data()};
    update_plugin.copy(&record);
    save_undo_state();
    for (int i = 0; i < n; i++) knot.bead_positions[i] = {buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]};
    make_one_component(n);
    knot_changed();
    request_view_redisplay();
}

// ---- the hedgehog generator

void load_generator() {
    std::string file_name = plugin_file_name("genHH");
    if (native_code_refused(file_name.c_str(), true)) return;
    std::string path = find_plugin_file(file_name);
    if (path.empty()) {
        report_formatted_string("!can't open file `%s'", file_name.c_str());
        return;
    }
    if (generator.loaded) {
        dlclose(generator.handle);
        generator = Generator{nullptr, nullptr, false, true};
        print_text("closing old plugin\n");
    }
    void* handle = dlopen(path.c_str(), RTLD_LAZY);
    if (!handle) {
        report_formatted_string("!can't open plugin `%s'", path.c_str());
        return;
    }
    PluginGenerator generate = symbol<PluginGenerator>(handle, "genHH");
    if (!generate) {
        report_message("!can't find genHH() function!");
        dlclose(handle);
        return;
    }
    print_formatted_string("loaded plugin from `%s'\n", path.c_str());
    generator.handle = handle;
    generator.generate = generate;
    generator.loaded = true;
}

// The generator writes into a buffer of ours, so a refusal (0) leaves the knot as it was.
void generate_hedgehog(int n) {
    if (!generator.loaded) {
        report_message("!plugin not loaded");
        return;
    }
    if (n < 1) {
        report_message("!too few new beads");
        return;
    }
    if (!reserve_for_construction(n, 1, 1)) return;
    std::vector<double> buffer(3 * static_cast<size_t>(n), 0.0);
    if (!generator.generate(n, buffer.data(), plugin_rand_uniform)) return;
    save_undo_state();
    delete_component(0, "all", 1);
    for (int i = 0; i < n; i++) knot.bead_positions[i] = {buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]};
    append_component(n, 1);
    request_view_redisplay();
    print_formatted_int("generalized hedgehog knot created with %d edges\n", n);
}

void hedgehog_command(const char* word, int value, bool is_number) {
    bool load = std::strcmp(word, "load") == 0;
    if (!generator.initialised) {
        generator.initialised = true;
        if (!load) load_generator();
    }
    if (load) {
        load_generator();
    } else if (is_number) {
        generate_hedgehog(value);
    } else {
        report_message("!usage: plugin genHH load|N");
    }
}

bool update_entry_known() {
    if (update_plugin.update) return true;
    report_message("!no plugin defined!");
    return false;
}

// plugin KEYWORD ...: named plug-ins, the update plug-in (t...) and the hedgehog generator.
int plugin_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    ensure_slots();
    const char* word = argument_word(argv, 1, argc);
    const char* name = argument_word(argv, 2, argc);
    bool number = argc >= 2 && (types[1] & (ARG_INT | ARG_REAL));
    if (match_abbrev(word, "load")) {
        load_named_plugin(name);
    } else if (match_abbrev(word, "alloc")) {
        if (!number) report_message("!usage: plugin alloc N");
        else allocate_slots(ints[1]);
    } else if (match_abbrev(word, "unload") || match_abbrev(word, "close")) {
        PluginSlot* slot = slot_named(name);
        if (!slot) report_formatted_string("!no `%s' plugin opened", name);
        else free_slot(*slot, true);
    } else if (match_abbrev(word, "call")) {
        PluginSlot* slot = slot_named(name);
        if (!slot || !slot->callback) report_formatted_string("!no plugin with name `%s'", name);
        else slot->callback(argument_word(argv, 3, argc));
    } else if (match_abbrev(word, "tinit")) {
        update_plugin.complained = false;
        open_update_plugin(true);
    } else if (match_abbrev(word, "tcopy")) {
        if (update_entry_known()) copy_from_update_plugin();
    } else if (match_abbrev(word, "tpaste")) {
        if (update_entry_known()) update_plugin.paste(present_record());
    } else if (match_abbrev(word, "tupdate")) {
        if (update_entry_known()) {
            update_plugin.update(present_record());
            knot_changed();
            request_view_redisplay();
        }
    } else if (match_abbrev(word, "tclose")) {
        close_update_plugin();
    } else if (match_abbrev_nocase(word, "genHH")) {
        hedgehog_command(name, argc >= 2 ? ints[1] : 0, number);
    } else {
        report_formatted_string("!unknown option `%s'", word);
    }
    return 1;
}

}  // namespace

// The file name of a plug-in library: "lib" + name + ".so" (the one place that knows the form).
static std::string plugin_file_name(const char* name) { return std::string("lib") + name + ".so"; }

// A failed load is reported once; later steps try again quietly, so a library put in place while
// extforce stays on is found.
void call_update_plugin() {
    if (!update_plugin.opened) {
        if (!open_update_plugin(!update_plugin.complained)) {
            update_plugin.complained = true;
            return;
        }
        update_plugin.loaded_by_step = true;
        update_plugin.complained = false;
    }
    update_plugin.update(present_record());
}

void register_plugin_command() { register_command("plugin", plugin_command); }
