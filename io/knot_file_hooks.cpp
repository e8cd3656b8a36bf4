// The owner-hook table of the native knot file and the readers of the other file kinds.
#include "io/knot_file_hooks.h"

#include <cstring>

#include "core/module_state.h"

// Routes sections of the native knot file, and whole files of other kinds, to functions that other
// modules register. The tags are fixed: registering fills an existing entry and never adds one, so
// a lookup by a listed tag succeeds even before its owner registers, with null hooks. Around a
// load, KeptSections takes the state of each section that has a keep hook and can put it back.
static OwnedSection owned_sections[] = {
    {"META"}, {"DNAL"}, {"WORM"}, {"TRIA"}, {"ATGC"}, {"CELT"}, {"CBC1"}, {"BLOK"}, {"CUBE"},
};

static OwnedSection* find(const char* tag) {
    if (!tag) return nullptr;
    for (OwnedSection& s : owned_sections)
        if (std::strncmp(s.tag, tag, 4) == 0) return &s;
    return nullptr;
}

bool register_owned_section(const OwnedSection& section) {
    OwnedSection* s = find(section.tag);
    if (!s) return false;
    const char* tag = s->tag;
    *s = section;
    // find() compares four characters only, so the entry keeps its own literal rather than the
    // caller's pointer, which might not live as long.
    s->tag = tag;
    return true;
}

const OwnedSection* owned_section(const char* tag) { return find(tag); }

bool owned_section_active(const char* tag) {
    const OwnedSection* s = find(tag);
    return s && s->active && s->active();
}

void reset_owned_section(const char* tag) {
    const OwnedSection* s = find(tag);
    if (s && s->reset) s->reset();
}

void KeptSections::take() {
    kept_.clear();
    for (const OwnedSection& s : owned_sections)
        if (s.keep) kept_.emplace_back(&s, s.keep());
}

void KeptSections::put_back() {
    for (auto& [section, state] : kept_) {
        if (state) state->put_back();
        else if (section->reset) section->reset();
    }
    // Emptying the list makes a second put_back() do nothing.
    kept_.clear();
}

static NamedFileReader file_readers[static_cast<int>(FileKind::Count)];

void register_file_reader(FileKind kind, NamedFileReader reader) { file_readers[static_cast<int>(kind)] = reader; }

NamedFileReader file_reader(FileKind kind) { return file_readers[static_cast<int>(kind)]; }

namespace {
// The data of every section a module owns, except the Celtic grid's, which celtic puts back.
const bool sections_registered = register_module_state("owned sections", nullptr, [] {
    for (const OwnedSection& s : owned_sections)
        if (std::strncmp(s.tag, "CELT", 4) != 0 && s.reset) s.reset();
});
}  // namespace
