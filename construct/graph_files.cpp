// Graph mode's files: the vertex listing, the graph file (written whole or not at all, read only
// when every count and index in it is sound) and the text form of sformat 3. Little-endian on
// every host: n int32, the adjacency (matrix: n x n uint16, the packed triangle first; lists: per
// bead an int16 count and its uint16 entries), then n x 3 float64 positions.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "io/knot_info.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"

// ---- the listing

static std::string listing_line(int b) {
    const Vec3& p = knot.bead_positions[b];
    std::string line = format_to_string("%4d: %4g %4g %4g : ", b, p.x, p.y, p.z);
    if (graph.representation == kAdjacencyLists) {
        int k = list_length(b);
        for (int s = 0; s < k; s++) line += format_to_string("%d ", list_neighbour(graph.lists[b].entry[s]));
    }
    return line + "\n";
}

// The matrix file holds the positions alone ("%4g %4g %4g"); the list file the console's lines,
// neighbours included, so that the file says what the listing says.
int dump_graph(const char* name, int write) {
    const bool to_file = write && name && name[0];
    SafeFile file;
    if (to_file && !safe_file_open(&file, name, false)) return 0;
    bool ok = true;
    for (int b = 0; b < knot.bead_count; b++) {
        std::string line = listing_line(b);
        print_std_string(line);
        if (!to_file) continue;
        if (graph.representation == kAdjacencyMatrix) {
            const Vec3& p = knot.bead_positions[b];
            line = format_to_string("%4g %4g %4g\n", p.x, p.y, p.z);
        }
        ok = ok && write_text_to_file(file.stream, line.c_str());
    }
    if (!to_file) return 1;
    if (!ok) {
        report_formatted_string("!error writing `%s'", name);
        safe_file_abort(&file);
        return 0;
    }
    if (!safe_file_commit(&file)) return 0;
    if (graph.representation == kAdjacencyLists)
        print_format("Data written to file `%s' (the lines above, neighbours included).\n", name);
    else
        print_format("Data written to file `%s'.\n", name);
    return 1;
}

// ---- writing

// Little-endian values gathered in blocks: a large pair table is millions of entries.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(FILE* stream) : stream_(stream) { buffer_.reserve(kBlock); }
    void u16(uint16_t v) { bytes(v, 2); }
    void i32(int32_t v) { bytes(static_cast<uint32_t>(v), 4); }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        bytes(u, 8);
    }
    bool finish() {
        flush();
        return ok_;
    }

private:
    static constexpr size_t kBlock = 1 << 16;
    void bytes(uint64_t v, int count) {
        for (int k = 0; k < count; k++) buffer_.push_back(static_cast<unsigned char>(v >> (8 * k)));
        if (buffer_.size() >= kBlock) flush();
    }
    void flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) ok_ = false;
        buffer_.clear();
    }
    FILE* stream_;
    std::vector<unsigned char> buffer_;
    bool ok_ = true;
};

// The graph into an open stream (sformat 3: "x y z" lines; otherwise the binary graph file in the
// current representation, little-endian). Returns 1 when every byte was written.
static int write_graph_stream(FILE* stream) {
    const int n = knot.bead_count;
    if (params.sformat == 3) {
        bool ok = true;
        for (int b = 0; b < n; b++) {
            const Vec3& p = knot.bead_positions[b];
            ok = ok && write_text_to_file(stream, format_to_string("%f %f %f\n", p.x, p.y, p.z).c_str());
        }
        return ok;
    }
    LittleEndianWriter out(stream);
    out.i32(n);
    if (graph.representation == kAdjacencyMatrix) {
        print_text("saving as adjacency maxtrix...\n");
        const bool packed = graph.pair_beads == n;
        for (int i = 0; i + 1 < n; i++)
            for (int j = i + 1; j < n; j++)
                out.u16(packed ? graph.pair_table[packed_pair_index(i, j, n)] : pair_is_edge(i, j));
        // The square's remaining entries carry no edges; they are written as zeros.
        const size_t rest = static_cast<size_t>(n) * n - packed_pair_count(n);
        for (size_t k = 0; k < rest; k++) out.u16(0);
    } else {
        print_text("saving as adjacency list...\n");
        for (int b = 0; b < n; b++) {
            int k = list_length(b);
            out.u16(static_cast<uint16_t>(k));
            for (int s = 0; s < k; s++) out.u16(graph.lists[b].entry[s]);
        }
    }
    for (int b = 0; b < n; b++) {
        out.f64(knot.bead_positions[b].x);
        out.f64(knot.bead_positions[b].y);
        out.f64(knot.bead_positions[b].z);
    }
    return out.finish();
}

int write_graph_file(const char* name) {
    SafeFile file;
    if (!safe_file_open(&file, name, false)) return 0;
    if (!write_graph_stream(file.stream)) {
        report_formatted_string("!error writing `%s'", name);
        safe_file_abort(&file);
        return 0;
    }
    if (!safe_file_commit(&file)) return 0;
    if (params.sformat != 3) print_format("Graph saved to file `%s'.\n", name);
    return 1;
}

// ---- reading

namespace {

// A whole file in memory, read as little-endian values; a read past the end marks it short.
struct LittleEndianReader {
    const std::vector<unsigned char>& data;
    size_t at = 0;
    bool short_read = false;
    uint64_t bytes(int count) {
        if (at + count > data.size()) {
            short_read = true;
            at = data.size();
            return 0;
        }
        uint64_t v = 0;
        for (int k = 0; k < count; k++) v |= static_cast<uint64_t>(data[at + k]) << (8 * k);
        at += count;
        return v;
    }
    uint16_t u16() { return static_cast<uint16_t>(bytes(2)); }
    int16_t i16() { return static_cast<int16_t>(bytes(2)); }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(bytes(4))); }
    double f64() {
        uint64_t u = bytes(8);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
};

struct ParsedGraph {
    int n = 0;
    std::vector<uint16_t> pairs;
    std::vector<NeighbourRecord> lists;
    std::vector<Vec3> positions;
};

// The most a sound graph file of n beads can hold in the current representation.
size_t largest_graph_file(int n) {
    const size_t sn = static_cast<size_t>(n);
    if (graph.representation == kAdjacencyMatrix) return 4 + 2 * sn * sn + 24 * sn;
    return 4 + sn * (2 + 2 * kListNeighbourLimit) + 24 * sn;
}

// The file's bytes, or false after a report. A file longer than its bead count allows is refused
// before it is read, so a stray large file is never taken into memory.
bool slurp(const char* name, std::vector<unsigned char>* data) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name, "rb", &f) || !f) {
        report_formatted_string("can't open file `%s'", name);
        return false;
    }
    unsigned char head[4];
    size_t got = std::fread(head, 1, 4, f);
    data->assign(head, head + got);
    if (got == 4) {
        int32_t n = static_cast<int32_t>(head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24);
        long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        bool sized = n >= 0 && (graph.representation == kAdjacencyMatrix || n <= kListBeadLimit);
        if (sized && size >= 0 && static_cast<size_t>(size) > largest_graph_file(n)) {
            std::fclose(f);
            report_format("!graph file `%s' is %ld bytes, more than a graph of %d beads holds", name, size, n);
            return false;
        }
        std::fseek(f, 4, SEEK_SET);
        unsigned char block[1 << 16];
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) data->insert(data->end(), block, block + got);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) report_formatted_string("!error reading `%s'", name);
    return !failed;
}

bool report_short(const char* name, int n) {
    report_format("!graph file `%s' is too short for %d beads", name, n);
    return false;
}

// Every check before anything is kept: counts, indices, sizes and finite positions.
bool parse_graph(const char* name, const std::vector<unsigned char>& data, ParsedGraph* g) {
    LittleEndianReader in{data};
    const int n = in.i32();
    if (in.short_read) return report_short(name, 0);
    if (n < 0) {
        report_format("!bad bead count (%d) in graph file `%s'", n, name);
        return false;
    }
    const bool lists = graph.representation == kAdjacencyLists;
    if (lists && n > kListBeadLimit) {
        report_format("!graph file `%s' holds %d beads, more than the %d of the list representation", name, n,
                      kListBeadLimit);
        return false;
    }
    const size_t positions_bytes = static_cast<size_t>(n) * 24;
    if (!lists) {
        const size_t want = 4 + 2 * static_cast<size_t>(n) * n + positions_bytes;
        if (data.size() < want) return report_short(name, n);
        if (data.size() > want) {
            report_format("!graph file `%s' is %zu bytes, not the %zu of a matrix graph of %d beads", name,
                          data.size(), want, n);
            return false;
        }
        g->pairs.resize(packed_pair_count(n));
        for (size_t k = 0; k < g->pairs.size(); k++) g->pairs[k] = in.u16();
        in.at = 4 + 2 * static_cast<size_t>(n) * n;
    } else {
        if (data.size() < 4 + static_cast<size_t>(n) * 2 + positions_bytes) return report_short(name, n);
        NeighbourRecord empty;
        for (uint16_t& e : empty.entry) e = kListEnd;
        g->lists.assign(static_cast<size_t>(n), empty);
        for (int b = 0; b < n; b++) {
            int c = in.i16();
            if (in.short_read) return report_short(name, n);
            if (c < 0 || c > kListNeighbourLimit) {
                report_format("!bad neighbour count (%d) of bead %d in graph file `%s'", c, b, name);
                return false;
            }
            for (int s = 0; s < c; s++) {
                uint16_t e = in.u16();
                if (in.short_read) return report_short(name, n);
                if (e == kListEnd || list_neighbour(e) >= n) {
                    report_format("!bad neighbour (%d) of bead %d in graph file `%s'", list_neighbour(e), b, name);
                    return false;
                }
                g->lists[b].entry[s] = e;
            }
        }
        if (data.size() - in.at < positions_bytes) return report_short(name, n);
        if (data.size() - in.at > positions_bytes) {
            report_format("!graph file `%s' holds more than a list graph of %d beads", name, n);
            return false;
        }
    }
    g->positions.resize(static_cast<size_t>(n));
    for (Vec3& p : g->positions) {
        p.x = in.f64(), p.y = in.f64(), p.z = in.f64();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            report_formatted_string("!graph file `%s' holds a position that is not a finite number", name);
            return false;
        }
    }
    g->n = n;
    return true;
}

}  // namespace

int read_graph_file(const char* name) {
    if (!name) name = "";
    std::vector<unsigned char> data;
    if (!slurp(name, &data)) return 0;
    ParsedGraph g;
    if (!parse_graph(name, data, &g)) return 0;
    data = std::vector<unsigned char>();
    if (g.n > knot.bead_capacity && !allocate_beads(g.n, 1)) return 0;

    if (graph.representation == kAdjacencyMatrix) {
        graph.pair_table.swap(g.pairs);
        graph.pair_beads = g.n;
    } else {
        graph.lists.swap(g.lists);
    }
    std::memcpy(knot.bead_positions, g.positions.data(), g.positions.size() * sizeof(Vec3));
    knot.bead_count = g.n;
    knot.component_count = 0;
    print_format("Graph loaded from `%s'.\n", name);
    knot_changed();
    if (params.afflag) scale_to_fit(1, params.afsize);
    if (params.afcentre) centre_knot();
    return 1;
}
