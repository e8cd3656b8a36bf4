// String utilities: splitting, replacing, trimming, affix tests, case, plurals, chunking,
// suffixes on caller buffers and folder listings. No function reports an error.
#include "core/strings.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/output.h"

// Small text helpers, plus a folder listing that uses them. split_string does the cutting for
// print_lines and explode_string, and replace_all does the work for the paired version and for
// list_files. Functions on std::string return new text or edit a reference argument; those on
// char* that change text do it in the caller's buffer. Trouble shows as an empty or shorter
// result. The two test functions print their results for a person to read.
static const std::unordered_map<std::string, std::string> irregular_plurals = {{"alias", "aliases"}};

// Text with n delimiters gives n + 1 fields, so "a,,b" yields "a", "" and "b", and a delimiter at
// the end yields a last empty field. Empty text gives one empty field, or none with drop_empty. An
// empty delimiter gives no fields at all.
std::vector<std::string> split_string(const std::string& delimiter, const std::string& text, bool drop_empty) {
    std::vector<std::string> fields;
    if (delimiter.empty()) return fields;
    size_t start = 0;
    while (true) {
        size_t at = text.find(delimiter, start);
        std::string f = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!(drop_empty && f.empty())) fields.push_back(f);
        if (at == std::string::npos) break;
        // May equal text.size() when the text ends in the delimiter. That is still a valid start
        // for find and substr, and it produces the last empty field.
        start = at + delimiter.size();
    }
    return fields;
}

// Line breaks go between the pieces, so the output has as many as the text: "a\n" splits into "a"
// and "", and its final break is kept.
void print_lines(const std::string& text) {
    std::vector<std::string> lines = split_string("\n", text, false);
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0) print_text("\n");
        print_std_string(lines[i]);
    }
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;  // the empty text occurs everywhere; replacing it would never end
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the searched text is not
        // searched again. Turning "a" into "aa" in "aa" gives "aaaa" and stops.
        at += to.size();
    }
}

// The pairs run one after another over the whole text, so a later pair also sees what an earlier
// one wrote: a to b, then b to c, turns "ab" into "cc". Surplus entries in the longer list are
// ignored.
void replace_all_pairs(std::string& text, const std::vector<std::string>& from, const std::vector<std::string>& to) {
    size_t n = from.size() < to.size() ? from.size() : to.size();
    for (size_t i = 0; i < n; i++) replace_all(text, from[i], to[i]);
}

bool string_contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An empty prefix gives false, whereas ends_with gives true for an empty suffix.
bool starts_with(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The length test must come first, because the unsigned subtraction would wrap round for a suffix
// longer than the text.
bool ends_with(const std::string& text, const std::string& suffix) {
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ends_with_nocase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, suffix, n) == 0;
}

// The comparison respects case, so adding ".ps" to "knot.PS" gives "knot.PS.ps". An empty suffix
// changes nothing.
void append_if_missing(const std::string& suffix, std::string& text) {
    if (!ends_with(text, suffix)) text += suffix;
}

// The set is a collection of single characters, not a word to remove. Text made up entirely of
// them becomes empty.
std::string trim_leading(const std::string& text, const std::string& set) {
    if (set.empty()) return text;
    size_t b = text.find_first_not_of(set);
    return b == std::string::npos ? std::string() : text.substr(b);
}

std::string trim_trailing(const std::string& text, const std::string& set) {
    if (set.empty()) return text;
    size_t e = text.find_last_not_of(set);
    return e == std::string::npos ? std::string() : text.substr(0, e + 1);
}

std::string trim_string(const std::string& text, const std::string& set) {
    return trim_trailing(trim_leading(text, set), set);
}

std::string to_lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Treats the text as one word: the first character is raised and all others are lowered, so "ZOIK"
// becomes "Zoik".
std::string capitalize(std::string text) {
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

// Just the count 1 takes the singular, so zero and negative counts get the plural: "0 files".
// Words in the irregular table use its form, as in "2 aliases".
std::string pluralize(int count, const std::string& word) {
    std::string out = std::to_string(count) + " ";
    if (count == 1) return out + word;
    auto it = irregular_plurals.find(word);
    return out + (it != irregular_plurals.end() ? it->second : word + "s");
}

// Gathers fields until a chunk grows beyond the limit and closes it then, so chunks are cut at
// delimiters and may be longer than the limit. With "+" and limit 2, "a+bb+c" gives "a+bb+" and
// "c". Joining the chunks restores the text unless it had empty fields, which are dropped. A limit
// of zero or less stands for a very large one.
std::vector<std::string> explode_string(const std::string& delimiter, const std::string& text, int limit) {
    std::vector<std::string> fields = split_string(delimiter, text, true);
    size_t max_length = limit <= 0 ? 1222333444u : static_cast<size_t>(limit);
    std::vector<std::string> chunks;
    std::string chunk;
    for (size_t i = 0; i < fields.size(); i++) {
        chunk += fields[i];
        if (i + 1 < fields.size()) chunk += delimiter;
        if (chunk.size() > max_length) {
            chunks.push_back(chunk);
            chunk.clear();
        }
    }
    if (!chunk.empty()) chunks.push_back(chunk);
    return chunks;
}

// Names come in the order the file system delivers them, unsorted. A folder that can't be opened
// gives an empty list, and an error on the way ends the listing with the names found so far.
std::vector<std::string> list_files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string path = it->path().string();
        replace_all(path, "\\", "/");
        // Applies to entries beginning with a dot when the folder is "."; for another folder the
        // path begins differently and such entries stay in.
        if (path.compare(0, 3, "./.") == 0) continue;
        struct stat st;
        // stat follows symbolic links, so a link to a folder is treated as a folder and a link
        // with no target is left out.
        if (stat(path.c_str(), &st) != 0) continue;
        if (st.st_mode & 0x4000) continue;  // folders (and the device types sharing the bit)
        if (path.size() >= 3 && path.compare(0, 2, "./") == 0) path.erase(0, 2);
        names.push_back(path);
    }
    return names;
}

bool is_blank_char(int c) { return c == 8 || c == 9 || c == 10 || c == 13 || c == 32; }

// Returns the length before the change. For "ab\ncd\n" the buffer becomes "ab cd" and the result
// is 6, one more than the new length, because the final newline becomes the terminator.
int newlines_to_spaces(char* buffer) {
    int n = static_cast<int>(std::strlen(buffer));
    for (int i = 0; i < n; i++)
        if (buffer[i] == '\n') buffer[i] = (i == n - 1) ? '\0' : ' ';
    return n;
}

// An empty text passes, and a sign or a space fails, so a caller that needs a number must check
// for emptiness itself.
bool is_all_digits(const char* buffer) {
    for (const char* p = buffer; *p; p++)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// Takes the suffix first and the name second, the reverse of ends_with. An empty suffix matches
// any name.
bool has_suffix_nocase(const char* suffix, const char* name) {
    size_t ls = std::strlen(suffix), ln = std::strlen(name);
    if (ls > ln) return false;
    const char* tail = name + (ln - ls);
    for (size_t i = 0; i < ls; i++)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// The buffer must have room for both texts and the terminator, since its size is not known here.
void add_suffix_if_missing(const char* suffix, char* name) {
    if (!has_suffix_nocase(suffix, name)) std::strcat(name, suffix);
}

// Looks back over the last five bytes (never the first byte of the name) for a ".".
bool has_short_extension(const char* name) {
    int n = static_cast<int>(std::strlen(name));
    if (n < 2 || name[n - 1] == '.') return false;
    // Five places back allow an extension of up to four characters: "knot.jpeg" has its dot at
    // index 4 = 9 - 5 and is accepted, while in "x.postscript" the dot lies too far back.
    for (int i = n - 1; i >= 1 && i >= n - 5; i--) {
        printf("checking `%c' %d\n", name[i], i);
        if (name[i] == '.') return true;
    }
    return false;
}

// The bars make empty fields visible: an empty one prints as "||".
static void print_framed_fields(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += "|" + f + "|";
    print_std_string(line + "\n");
}

void test_string_utilities() {
    static const char* const texts[] = {"a b c d e f g", "b1+a2+b3+a1+b2+a3+", "a1-b2-a3-b4-|b1-a4-b3-a2-",
                                        "  1 255   44   green   turf", "      first       second           third   "};
    for (const char* text : texts) {
        print_std_string(std::string("exploding `") + text + "'\n");
        print_framed_fields(split_string(" ", text, false));
        print_text("-------\n");
        print_framed_fields(split_string(" ", text, true));
    }
    for (const char* word : {"gumby", "ZOIK", "aBcDEEEslkdfjsdl"}) print_std_string(capitalize(word) + "\n");
    const std::string poly =
        "z^-2.( a^-4 -2.a^-2 + 1 ) + ( a^-4 -3.a^-2 + 2 ) + z^2.( -2.a^-2 + 1 +a^2-a^4 ) + z^4.( 1 +a^2 )";
    for (int limit : {5, 10, 15, 20, 45}) {
        std::string joined;
        for (const std::string& chunk : explode_string(" + ", poly, limit)) {
            print_std_string(chunk + "\n");
            joined += chunk;
        }
        // The polynomial has no empty fields between its " + " delimiters, so the joined chunks
        // must equal it at each limit; a difference is printed.
        if (joined != poly) printf("%s\nNOT SAME as\n\n\n\n%s\n", joined.c_str(), poly.c_str());
    }
}

void test_list_files() {
    std::vector<std::string> names = list_files(".");
    for (const std::string& name : names) printf("%s\n", name.c_str());
    printf("%s\n", pluralize(static_cast<int>(names.size()), "file").c_str());
}

// Rounds to a whole number and works on the digits without the sign. A comma goes in where the
// count of digits still to come is a multiple of three: 1234567 has 7 digits, so commas fall
// before indexes 1 and 4, giving "1,234,567".
std::string comma_grouped(double value) {
    // Large enough for the longest finite double, which has 309 digits before the point.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    std::string out;
    const int n = static_cast<int>(std::strlen(digits));
    for (int i = 0; i < n; i++) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    // The sign is left off when rounding gives zero, so -0.4 prints as "0" and not "-0".
    return value < 0 && out != "0" ? "-" + out : out;
}
