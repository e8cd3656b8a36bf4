// The native knot file's META sections: one per entry of the current knot's meta data, read and
// written through the file's owner table of sections.
#include "io/meta_section.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/meta.h"
#include "core/output.h"
#include "io/byte_order.h"
#include "io/knot_file_hooks.h"

int write_meta_sections(FILE* file) {
    for (const auto& e : meta_map.entries) {
        uint32_t k = static_cast<uint32_t>(e.first.size());
        uint32_t l = 4 + k + static_cast<uint32_t>(e.second.size());
        std::fwrite("META", 1, 4, file);
        write_be_u32(&l, file);
        write_be_u32(&k, file);
        std::fwrite(e.first.data(), 1, e.first.size(), file);
        std::fwrite(e.second.data(), 1, e.second.size(), file);
    }
    return 1;
}

// Reads up to n bytes into text; returns the count that arrived.
static long read_text(FILE* file, long n, std::string* text) {
    text->assign(static_cast<size_t>(n), '\0');
    return static_cast<long>(std::fread(&(*text)[0], 1, static_cast<size_t>(n), file));
}

int read_meta_section(FILE* file) {
    uint32_t l = 0, k = 0;
    read_be_u32(&l, file); // a short read leaves zeros, which the size test refuses
    read_be_u32(&k, file);
    int32_t name_size = static_cast<int32_t>(k);
    int32_t rest = static_cast<int32_t>(l - k);
    if (name_size < 1 || rest < 4 || name_size > kMaxMetaKey || rest - 4 > kMaxMetaValue) {
        report_format("!META section: hideous values for sizeName (%d) or sizeValue (%d)", name_size,
                      static_cast<int32_t>(l - k - 4));
        return 0;
    }
    std::string key, value;
    long got = read_text(file, name_size, &key);
    if (got < name_size) {
        report_format("!Only read %ld characters for META name, expecting %d", got, name_size);
        return 0;
    }
    if (rest >= 5) {
        got = read_text(file, rest - 4, &value);
        if (got < rest - 4) {
            report_format("!Only read %ld characters for META value, expecting %d", got, rest - 4);
            return 0;
        }
    }
    meta_map.set(key, value);
    return 1;
}

static bool meta_section_active() { return meta_not_empty(); }

void register_meta_section() {
    OwnedSection section;
    section.tag = "META";
    section.read = read_meta_section;
    section.write = write_meta_sections;
    section.active = meta_section_active;
    section.reset = meta_clear;
    register_owned_section(section);
}
