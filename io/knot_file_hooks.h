// The owner-hook table of the native knot file: sections whose content belongs to other subsystems
// (metadata, bead models and worms, cell-grid designs, named blocks, lattice walks,
// colour-by-curvature data) are read and written by their owners, who register here when they initialise. An
// unregistered section is skipped by the tag rule on reading (WORM by its own framing) and not
// written. Also the readers of the other file kinds that the load command hands files to.
#pragma once
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// Reads one section from the stream positioned right after its tag: the owner reads the length word
// and the payload itself. The stream it gets holds exactly that section, so an owner can never lose
// the file reader's place. 1 to go on, 0 fails the whole read.
typedef int (*SectionReader)(FILE* stream);
// Writes the owner's knot-wide sections (tag, length and payload each); nothing when it has none.
typedef int (*KnotSectionWriter)(FILE* stream);
// Writes the owner's sections of component c; for CUBE, false refuses the component.
typedef int (*ComponentSectionWriter)(FILE* stream, int component);
// Whether the owner has anything to write (a cell-grid design, for instance, makes a knot without
// components worth saving).
typedef bool (*SectionActive)();
// Drops the owner's state that the file replaces (run at the start of every file load).
typedef void (*SectionReset)();
// The owner's state of its section as it was before a load, in the owner's own form: a load that
// fails calls put_back() to make it current again (the reset runs instead where the owner kept
// nothing, having nothing to keep).
struct KeptSection {
    virtual ~KeptSection() = default;
    virtual void put_back() = 0;
};
typedef std::unique_ptr<KeptSection> (*SectionKeep)();

struct OwnedSection {
    const char* tag;                   // "META", "DNAL", "WORM", "TRIA", "ATGC", "CELT", "CBC1", "BLOK", "CUBE"
    SectionReader read = nullptr;
    KnotSectionWriter write = nullptr;
    ComponentSectionWriter write_component = nullptr;
    SectionActive active = nullptr;
    SectionReset reset = nullptr;
    SectionKeep keep = nullptr;
};

// Installs the owner's functions for one of the tags above; false for any other tag.
bool register_owned_section(const OwnedSection& section);
// The entry of a tag (null when the tag is not an owned one).
const OwnedSection* owned_section(const char* tag);
// True when the owner is registered and says it has something to write.
bool owned_section_active(const char* tag);
// Runs the owner's reset, when there is one.
void reset_owned_section(const char* tag);

// What every owner with a keep hook kept, taken before a load and put back when it fails.
class KeptSections {
public:
    void take();
    void put_back();

private:
    std::vector<std::pair<const OwnedSection*, std::unique_ptr<KeptSection>>> kept_;
};

// Readers of the other file kinds the load command recognises, by name. Each takes the file name as
// data (never pasted into a command line) and returns 1 when the knot was read.
typedef int (*NamedFileReader)(const char* file_name);
enum class FileKind { NewsudWalk, KnotSequence, AfmHeights, Count };
void register_file_reader(FileKind kind, NamedFileReader reader);
NamedFileReader file_reader(FileKind kind);
