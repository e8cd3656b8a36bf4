// Named blocks: the block list, the "block" command, drawing and labels, and the BLOK section.
// Only this file changes the list; every change raises the redraw flag.
#include "scenery/blocks.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"
#include "render/colour/colour.h"
#include "scenery/eobj.h"
#include "ui/windows/console.h"

// Keeps the scene's named, coloured boxes in a doubly linked list that owns its records, and
// serves that list to the console, the renderer and the knot file. The create command and the BLOK
// reader both add through append_block, so listing, drawing and writing all follow the order of
// creation. Other commands find a record by name and then edit or unlink it in place. The writer
// and the reader must agree on the order of the fields in a section. A snapshot of the list and
// its shown flag can be taken and put back later.
BlockRecord* block_list_head = nullptr;
// Null exactly when the head is null. Code that links or unlinks a record has to keep both ends
// right, since appending trusts the tail and does not walk the list.
static BlockRecord* block_list_tail = nullptr;
// Zero hides the boxes and other values show them. Adding a block sets it to 1 and clearing the
// list sets it to 0.
int blocks_shown = 0;
// The colour given to blocks made by the create command. It is copied into the record, so changing
// it later leaves existing blocks as they are; blocks read from a file bring their own.
static double block_colour[3] = {0.0, 1.0, 0.0};

// The fixed part of a BLOK payload: three float triples.
constexpr uint32_t kBlokFixedBytes = 36;

static void announce(const BlockRecord* b) {
    print_format("added `%s' at (%.2f, %.2f, %.2f) of size %.2f x %.2f x %.2f\nwith colour (%.2f, %.2f, %.2f)\n",
                 b->name.c_str(), b->position.x, b->position.y, b->position.z, b->size.x, b->size.y, b->size.z,
                 b->colour[0], b->colour[1], b->colour[2]);
}

// Takes no notice of a name already in use: both blocks stay in the list, and lookups by name
// reach the older one until it is deleted or renamed.
static BlockRecord* append_block(const char* name, const Vec3& position, const Vec3& size, const double colour[3]) {
    BlockRecord* b = new BlockRecord;
    b->name = name;
    b->position = position;
    b->size = size;
    for (int k = 0; k < 3; k++) b->colour[k] = colour[k];
    // The old tail is read here, before it is replaced below; for an empty list it is null and the
    // new record becomes the head as well.
    b->previous = block_list_tail;
    if (block_list_tail) block_list_tail->next = b;
    else block_list_head = b;
    block_list_tail = b;
    announce(b);
    // Adding a block turns the display on, even after "block off", and this holds for blocks read
    // from a file too.
    blocks_shown = 1;
    params.dirty = 1;
    return b;
}

void add_block(const char* name, const Vec3& position, const Vec3& size, const double colour[3]) {
    append_block(name, position, size, colour);
}

void clear_blocks() {
    for (BlockRecord* b = block_list_head; b;) {
        // The link is saved first because it is gone once the record is deleted.
        BlockRecord* next = b->next;
        delete b;
        b = next;
    }
    block_list_head = block_list_tail = nullptr;
    blocks_shown = 0;
}

// Passes its argument back unchanged, so it fits the hook signature while doing nothing but the
// clearing.
static uint64_t clear_blocks_hook(uint64_t value) {
    clear_blocks();
    return value;
}

int block_count() {
    int n = 0;
    for (const BlockRecord* b = block_list_head; b; b = b->next) n++;
    return n;
}

// The first block with exactly this name, or null.
static BlockRecord* find_block(const char* name) {
    for (BlockRecord* b = block_list_head; b; b = b->next)
        if (b->name == name) return b;
    return nullptr;
}

static void unlink_block(BlockRecord* b) {
    // A record without a neighbour on one side is an end of the list, so the head or tail moves
    // instead. For a single block both become null.
    if (b->previous) b->previous->next = b->next;
    else block_list_head = b->next;
    if (b->next) b->next->previous = b->previous;
    else block_list_tail = b->previous;
    // Frees the record, so a caller that still wants its name must use it before this call.
    delete b;
}

int write_blok_sections(FILE* f) {
    if (!block_list_head) return 0;
    for (const BlockRecord* b = block_list_head; b; b = b->next) {
        std::fwrite("BLOK", 1, 4, f);
        // The length counts the name without a terminator plus the nine floats: a block called
        // "box" gives 3 + 36 = 39.
        const uint32_t L = static_cast<uint32_t>(b->name.size()) + kBlokFixedBytes;
        write_be_u32(&L, f);
        std::fwrite(b->name.data(), 1, b->name.size(), f);
        write_be_vec3_f32(&b->position, f);
        write_be_vec3_f32(&b->size, f);
        // Colours are held as doubles but stored in single precision, so a value such as 0.1 comes
        // back slightly changed.
        float c[3] = {static_cast<float>(b->colour[0]), static_cast<float>(b->colour[1]),
                      static_cast<float>(b->colour[2])};
        write_be_f32x3(c, f);
    }
    return 1;
}

// A length below 36 leaves no room for the three triples: its bytes are skipped and the file read
// goes on. A length beyond what the stream holds ends the read, since the file is out of step.
int read_blok_section(FILE* f) {
    uint32_t L;
    if (!read_be_u32(&L, f)) {
        report_message("!end of file in BLOK section");
        return 0;
    }
    // This test must precede the subtraction below: L is unsigned, and 35 - 36 would wrap to
    // 4294967295 name bytes.
    if (L < kBlokFixedBytes) {
        report_format("!BLOK section of %u bytes is too short for a block, skipped", L);
        skip_bytes(f, static_cast<long>(L));
        return 1;
    }
    // Grown with what arrives, so a length word alone reserves nothing.
    std::string name;
    // The name has no length word of its own; it is whatever precedes the last 36 bytes. A length
    // of exactly 36 gives an empty name.
    for (uint32_t k = 0; k < L - kBlokFixedBytes; k++) {
        int c = std::fgetc(f);
        if (c == EOF) {
            report_format("!BLOK section claims %u bytes beyond the end of the file", L);
            return 0;
        }
        name.push_back(static_cast<char>(c));
    }
    float p[3], s[3], c[3];
    // The three reads run left to right and stop at the first failure, so their order is the
    // file's order: position, size, colour.
    if (!read_be_f32x3(p, f) || !read_be_f32x3(s, f) || !read_be_f32x3(c, f)) {
        report_format("!BLOK section claims %u bytes beyond the end of the file", L);
        return 0;
    }
    // A name holding a zero byte is cut there, as the name's C string always was.
    name = name.c_str();
    // A block that cannot be drawn or measured is left out, as a short one is: the read goes on.
    // Every finite single-precision value is a finite double, so only nan and inf are refused.
    for (int k = 0; k < 3; k++)
        if (!std::isfinite(p[k]) || !std::isfinite(s[k]) || !std::isfinite(c[k])) {
            // The whole payload has been consumed by now, so returning 1 leaves the stream at the
            // next section. The name is cut to 40 characters in the message only.
            report_format("!BLOK section `%.40s' holds numbers that are not finite (nan or inf), skipped",
                          name.c_str());
            return 1;
        }
    const Vec3 position = {p[0], p[1], p[2]}, size = {s[0], s[1], s[2]};
    const double colour[3] = {c[0], c[1], c[2]};
    append_block(name.c_str(), position, size, colour);
    return 1;
}

void draw_blocks() {
    if (!blocks_shown || !block_list_head) return;
    for (const BlockRecord* b = block_list_head; b; b = b->next) draw_box(b->position, b->size, b->colour);
}

// From the corner c = position + size/2 a line to c + d, the name at c + d and at c + d − size,
// and a line from there to the opposite corner c − size.
void draw_block_labels(const Vec3& d) {
    // For a block at the origin with size 2 x 2 x 2 and d = (0, 0, 5), c is (1, 1, 1), the first
    // name stands at (1, 1, 6), the second at (-1, -1, 4), and the second line ends at (-1, -1,
    // -1).
    for (const BlockRecord* b = block_list_head; b; b = b->next) {
        Vec3 c = {b->position.x + b->size.x / 2, b->position.y + b->size.y / 2, b->position.z + b->size.z / 2};
        Vec3 cd = {c.x + d.x, c.y + d.y, c.z + d.z};
        Vec3 far = {cd.x - b->size.x, cd.y - b->size.y, cd.z - b->size.z};
        Vec3 opposite = {c.x - b->size.x, c.y - b->size.y, c.z - b->size.z};
        std::string text = " " + b->name;
        glBegin(GL_LINES);
        glVertex3d(c.x, c.y, c.z);
        glVertex3d(cd.x, cd.y, cd.z);
        // OpenGL accepts few calls between glBegin and glEnd, so the line is finished before the
        // text is drawn and the second line gets a pair of its own.
        glEnd();
        draw_string_8x13(text.c_str(), cd.x, cd.y, cd.z);
        draw_string_8x13(text.c_str(), far.x, far.y, far.z);
        glBegin(GL_LINES);
        glVertex3d(far.x, far.y, far.z);
        glVertex3d(opposite.x, opposite.y, opposite.z);
        glEnd();
    }
}

// The lookup the editing commands share: it reports a missing name itself, so callers just return
// on null. The record still belongs to the list.
static BlockRecord* named_block(const char* name) {
    BlockRecord* b = find_block(name);
    if (!b) report_formatted_string("!can't find block with name `%s'", name);
    return b;
}

static void list_blocks() {
    for (const BlockRecord* b = block_list_head; b; b = b->next)
        print_format("%s at (%.2f, %.2f, %.2f) size %.2f x %.2f x %.2f colour (%.2f, %.2f, %.2f)\n", b->name.c_str(),
                     b->position.x, b->position.y, b->position.z, b->size.x, b->size.y, b->size.z, b->colour[0],
                     b->colour[1], b->colour[2]);
}

static void block_create(char argv[][kWordSize], const double* v, int count) {
    const Vec3 origin = {0, 0, 0}, unit = {1, 1, 1};
    // The count takes in the keyword, and the number in word k sits at v[k - 1]. In "block create
    // a at 1 2 3 size 4 5 6" the count is 10, "size" is argv[7], and 4 5 6 are v[7] to v[9].
    if (count == 2) {
        add_block(argv[2], origin, unit, block_colour);
    } else if (count == 6 && match_abbrev(argv[3], "at")) {
        add_block(argv[2], Vec3{v[3], v[4], v[5]}, unit, block_colour);
    } else if (count == 10 && match_abbrev(argv[3], "at") && match_abbrev(argv[7], "size")) {
        add_block(argv[2], Vec3{v[3], v[4], v[5]}, Vec3{v[7], v[8], v[9]}, block_colour);
    } else {
        print_text("Usage:\nblock create NAME\nblock create NAME at X Y Z\nblock create NAME at X Y Z size XS YS ZS\n");
    }
}

static void block_move(char argv[][kWordSize], const double* v, int count) {
    const bool to = count == 6 && match_abbrev(argv[3], "to"), by = count == 6 && match_abbrev(argv[3], "by");
    // The form is checked before the name, so a badly formed command prints the usage even when
    // the block does not exist.
    if (!to && !by) {
        print_text("Usage:\nblock move NAME to X Y Z\nblock move NAME by DELTA_X DELTA_Y DELTA_Z\n");
        return;
    }
    BlockRecord* b = named_block(argv[2]);
    if (!b) return;
    if (to) b->position = Vec3{v[3], v[4], v[5]};
    else b->position = Vec3{b->position.x + v[3], b->position.y + v[4], b->position.z + v[5]};
    print_format("block `%s' moved to (%.2f, %.2f, %.2f)\n", b->name.c_str(), b->position.x, b->position.y,
                 b->position.z);
    params.dirty = 1;
}

static void block_size(char argv[][kWordSize], const double* v, int count) {
    // The two forms differ in length: "to" takes three sizes, "by" a single factor. A 1 x 2 x 3
    // block sized by 2 becomes 2 x 4 x 6 about the same centre.
    const bool to = count == 6 && match_abbrev(argv[3], "to"), by = count == 4 && match_abbrev(argv[3], "by");
    if (!to && !by) {
        print_text("Usage:\nblock size NAME to XSIZE YSIZE ZSIZE\nblock size NAME by SCALECHANGE\n");
        return;
    }
    BlockRecord* b = named_block(argv[2]);
    if (!b) return;
    if (to) b->size = Vec3{v[3], v[4], v[5]};
    else b->size = Vec3{b->size.x * v[3], b->size.y * v[3], b->size.z * v[3]};
    print_format("block `%s' sized to %.2f x %.2f x %.2f\n", b->name.c_str(), b->size.x, b->size.y, b->size.z);
    params.dirty = 1;
}

static void block_colour_word(char argv[][kWordSize], int count) {
    if (count == 1) {
        print_format("current colour is (%.2f, %.2f, %.2f)\n", block_colour[0], block_colour[1], block_colour[2]);
    } else if (count == 2) {
        // The colour is looked up into a temporary and copied on success, so an unknown name
        // leaves the current colour alone.
        double c[3];
        if (colour_spec_to_rgb_array_quietly(argv[2], c)) {
            for (int k = 0; k < 3; k++) block_colour[k] = c[k];
        } else {
            report_formatted_string("!unknown colour `%s'", argv[2]);
        }
    } else {
        print_text("usage:\nblock colour|color COLOURNAME\n");
    }
}

// Words after the command word: argv[1] the keyword, argv[2] the name, and so on; the handler's
// ints and doubles are indexed by word.
static int block_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int count) {
    // Without graphics the command does nothing and prints nothing, yet still returns 1 as it does
    // after errors.
    if (!graphics_enabled) return 1;
    register_reset_hook(clear_blocks_hook, "block");
    if (count == 0) {
        list_blocks();
        return 1;
    }
    const double* v = doubles;
    const char* w = argv[1];
    if (match_abbrev(w, "init")) {
        clear_blocks();
        // clear_blocks leaves the redraw flag alone, so it is raised here.
        params.dirty = 1;
    } else if (match_abbrev(w, "create")) {
        block_create(argv, v, count);
    } else if (match_abbrev(w, "move")) {
        block_move(argv, v, count);
    } else if (match_abbrev(w, "size")) {
        block_size(argv, v, count);
    } else if (match_abbrev(w, "delete")) {
        if (count != 2) {
            print_text("Usage:\nblock delete NAME\n");
        } else if (BlockRecord* b = named_block(argv[2])) {
            // Printed before unlinking, because the name is freed with the record.
            print_format("block `%s' deleted\n", b->name.c_str());
            unlink_block(b);
            params.dirty = 1;
        }
    } else if (match_abbrev(w, "rename")) {
        if (count != 4) {
            print_text("Usage:\nblock rename NAME to NEWNAME\n");
        } else if (BlockRecord* b = named_block(argv[2])) {
            // The message needs the old name, so it comes before the assignment.
            print_format("block `%s' renamed to `%s'\n", b->name.c_str(), argv[4]);
            b->name = argv[4];
            params.dirty = 1;
        }
    } else if (match_abbrev(w, "colour") || match_abbrev(w, "color")) {
        block_colour_word(argv, count);
    } else if (match_abbrev(w, "on")) {
        // A number after "on" is stored as it is; zero becomes 1, so "on" cannot hide the blocks.
        blocks_shown = ints[1] ? ints[1] : 1;
        params.dirty = 1;
    } else if (match_abbrev(w, "off")) {
        if (count == 1) {
            blocks_shown = 0;
            params.dirty = 1;
        }
    } else if (match_abbrev(w, "frame")) {
        if (count <= 5)
            print_text("block frame NAME at X Y Z size W [H]\nblock frame NAME at X Y Z size W [H] border R [Z]\n");
    } else {
        report_formatted_string("!unknown option `%s'", w);
    }
    return 1;
}

static int write_blok_or_nothing(FILE* f) {
    // The result is dropped: write_blok_sections returns 0 for an empty list, while this returns 1
    // either way.
    write_blok_sections(f);
    return 1;
}

static bool blocks_present() { return block_list_head != nullptr; }

namespace {
// A copy of the list by value, independent of the live records, which may be changed or deleted
// before it is put back.
struct KeptBlocks : KeptSection {
    std::vector<BlockRecord> blocks;
    int shown = 0;
    void put_back() override {
        clear_blocks();
        for (const BlockRecord& kept : blocks) {
            // Linked by hand because append_block would announce each block and force the display
            // on. The copied links still name records of the old list, so both are overwritten
            // before use.
            BlockRecord* b = new BlockRecord(kept);
            b->next = nullptr;
            b->previous = block_list_tail;
            if (block_list_tail) block_list_tail->next = b;
            else block_list_head = b;
            block_list_tail = b;
        }
        // Set after the loop and after clear_blocks, which would otherwise leave it at 0.
        blocks_shown = shown;
        params.dirty = 1;
    }
};

// Kept even without blocks: whether blocks are shown is the knot's own too.
std::unique_ptr<KeptSection> keep_blocks() {
    auto kept = std::make_unique<KeptBlocks>();
    // Copied from head to tail and put back in the same order, so among blocks of equal name the
    // same one is found first.
    for (const BlockRecord* b = block_list_head; b; b = b->next) kept->blocks.push_back(*b);
    kept->shown = blocks_shown;
    return kept;
}
}  // namespace

void register_block_commands() {
    register_command("block", block_command);
    register_reset_hook(clear_blocks_hook, "block");
    // Hands the knot file code everything it needs for this section: reading, writing, whether
    // there is anything to write, clearing, and taking a snapshot.
    OwnedSection section;
    section.tag = "BLOK";
    section.read = read_blok_section;
    section.write = write_blok_or_nothing;
    section.active = blocks_present;
    section.reset = clear_blocks;
    section.keep = keep_blocks;
    register_owned_section(section);
}
