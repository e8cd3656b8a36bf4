// The outside HOMFLY-PT program: reads a crossing description (the crossing file the homfly
// command writes) and prints "The polynomial is:" and the polynomial, in the variables L and M
// of the skein relation  L P(L+) + L^-1 P(L-) + M P(L0) = 0  with P(unknot) = 1.
//
// Input: the number of components; for each, its number of passages and, per passage, the
// crossing id and 1 (over) or -1 (under); then per crossing its id and sign (1 right-handed).
// The library computes connected diagrams only, so the diagram is split into the parts that
// crossings join; a split link has P = d^(k-1) P(part 1) ... P(part k), d = -(L + L^-1) / M, and
// a part without crossings (a lone circle) has P = 1.
//
// Usage: homfly -stdin [-quiet] [-qx] [-single]   or   homfly [-single] FILE
// (-single: one process, no race of base points; the benchmark's plain reference).
#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <gc.h>
#include <homfly.h>
}

namespace {

constexpr rlim_t kMemoryLimit = rlim_t(4) << 30;
// Racing starts below this many crossings cost more than they save.
constexpr size_t kRaceFrom = 24;
constexpr int kMostRacers = 4;

// A Laurent polynomial in M and L: (m power, l power) -> coefficient.
using Polynomial = std::map<std::pair<int, int>, long long>;

Polynomial multiply(const Polynomial& a, const Polynomial& b) {
    Polynomial out;
    for (const auto& x : a)
        for (const auto& y : b) {
            long long c = x.second * y.second;
            auto key = std::make_pair(x.first.first + y.first.first, x.first.second + y.first.second);
            out[key] += c;
        }
    for (auto it = out.begin(); it != out.end();) it = it->second == 0 ? out.erase(it) : std::next(it);
    return out;
}

// The library's own layout: terms by M power then L power, " - " before a leading negative term.
std::string format_polynomial(const Polynomial& p) {
    if (p.empty()) return "0";
    std::string s;
    bool first = true;
    for (const auto& t : p) {
        long long c = t.second;
        int m = t.first.first, l = t.first.second;
        if (first) s += c < 0 ? " - " : "";
        else s += c < 0 ? " - " : " + ";
        first = false;
        long long a = c < 0 ? -c : c;
        if (a != 1 || (m == 0 && l == 0)) s += std::to_string(a);
        if (m == 1) s += "M";
        else if (m != 0) s += "M^" + std::to_string(m);
        if (l == 1) s += "L";
        else if (l != 0) s += "L^" + std::to_string(l);
    }
    return s;
}

struct Passage {
    int id, over;
};

struct Diagram {
    std::vector<std::vector<Passage>> components;
    std::vector<int> sign;  // by crossing id
};

bool fail(const char* why) {
    std::fprintf(stderr, "homfly: bad crossing data: %s\n", why);
    return false;
}

bool parse(const std::string& text, Diagram* d) {
    std::vector<long long> v;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        long long x = std::strtoll(p, &end, 10);
        if (end == p) {
            if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
                p++;
                continue;
            }
            return fail("not a number");
        }
        v.push_back(x);
        p = end;
    }
    size_t k = 0;
    auto next = [&](long long* out) {
        if (k >= v.size()) return false;
        *out = v[k++];
        return true;
    };
    long long comps;
    if (!next(&comps) || comps < 1 || comps > 100000) return fail("component count");
    long long total = 0;
    for (long long c = 0; c < comps; c++) {
        long long n;
        if (!next(&n) || n < 0 || n > 2000000) return fail("passage count");
        std::vector<Passage> comp;
        for (long long i = 0; i < n; i++) {
            long long id, over;
            if (!next(&id) || !next(&over) || (over != 1 && over != -1)) return fail("passage");
            if (id < 0 || id > 1000000) return fail("crossing id");
            comp.push_back({static_cast<int>(id), over == 1 ? 1 : 0});
        }
        total += n;
        d->components.push_back(comp);
    }
    if (total % 2) return fail("odd number of passages");
    const size_t crossings = static_cast<size_t>(total / 2);
    std::vector<int> seen_over(crossings, 0), seen_under(crossings, 0);
    for (const auto& comp : d->components)
        for (const Passage& q : comp) {
            if (static_cast<size_t>(q.id) >= crossings) return fail("crossing id out of range");
            (q.over ? seen_over : seen_under)[static_cast<size_t>(q.id)]++;
        }
    for (size_t i = 0; i < crossings; i++)
        if (seen_over[i] != 1 || seen_under[i] != 1) return fail("a crossing not met once over and once under");
    d->sign.assign(crossings, 0);
    for (size_t i = 0; i < crossings; i++) {
        long long id, s;
        if (!next(&id) || !next(&s) || id < 0 || static_cast<size_t>(id) >= crossings || (s != 1 && s != -1))
            return fail("crossing sign");
        if (d->sign[static_cast<size_t>(id)] != 0) return fail("crossing signed twice");
        d->sign[static_cast<size_t>(id)] = static_cast<int>(s);
    }
    if (k != v.size()) return fail("trailing numbers");
    return true;
}

int find_root(std::vector<int>& parent, int x) {
    while (parent[static_cast<size_t>(x)] != x) x = parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
    return x;
}

// Whether the crossings can be drawn in the plane as the data say (the library takes that for
// granted and fails on anything else, e.g. the Gauss code of a virtual knot).
//
// The data fix a rotation system: at each crossing the four strand ends lie, counter-clockwise,
// over-out, then the under strand's out end for a positive crossing (its in end for a negative
// one), over-in, then the other under end; the passages along each component join the ends in
// pairs (edges). Tracing faces (next end = the rotation successor of the edge's other end) gives
// F faces; a connected part with V crossings has 2V edges and lies in the plane exactly when
// V - 2V + F = 2. Every part's Euler characteristic is at most 2, so the whole diagram is planar
// exactly when F = V + 2P for its P parts with crossings. Mirroring every rotation keeps F, so
// the sign convention does not matter.
bool comes_from_planar_diagram(const Diagram& d) {
    const size_t n = d.sign.size();
    if (n == 0) return true;
    auto end_of = [&](const Passage& q, bool out) {
        size_t slot;
        if (q.over) slot = out ? 0 : 2;
        else slot = out == (d.sign[static_cast<size_t>(q.id)] > 0) ? 1 : 3;
        return 4 * static_cast<size_t>(q.id) + slot;
    };
    std::vector<size_t> other(4 * n);
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& comp : d.components)
        for (size_t j = 0; j < comp.size(); j++) {
            const Passage& to = comp[(j + 1) % comp.size()];
            size_t a = end_of(comp[j], true), b = end_of(to, false);
            other[a] = b;
            other[b] = a;
            parent[static_cast<size_t>(find_root(parent, comp[j].id))] = find_root(parent, to.id);
        }
    size_t parts = 0;
    for (size_t c = 0; c < n; c++) parts += find_root(parent, static_cast<int>(c)) == static_cast<int>(c);
    std::vector<char> traced(4 * n, 0);
    size_t faces = 0;
    for (size_t start = 0; start < 4 * n; start++) {
        if (traced[start]) continue;
        faces++;
        for (size_t h = start; !traced[h];) {
            traced[h] = 1;
            size_t e = other[h];
            h = 4 * (e / 4) + (e % 4 + 1) % 4;
        }
    }
    return faces == n + 2 * parts;
}

Polynomial polynomial_of_part(const Diagram& d, const std::vector<int>& members) {
    // Renumber the part's crossings 0..n-1 in order of first appearance.
    std::map<int, int> number;
    for (int c : members)
        for (const Passage& q : d.components[static_cast<size_t>(c)])
            if (!number.count(q.id)) number[q.id] = static_cast<int>(number.size());
    Polynomial p;
    if (number.empty()) {
        p[{0, 0}] = 1;
        return p;
    }
    std::string text = std::to_string(members.size());
    for (int c : members) {
        const auto& comp = d.components[static_cast<size_t>(c)];
        text += " " + std::to_string(comp.size());
        for (const Passage& q : comp) text += " " + std::to_string(number[q.id]) + (q.over ? " 1" : " -1");
    }
    std::vector<std::pair<int, int>> signs;
    for (const auto& e : number) signs.push_back({e.second, d.sign[static_cast<size_t>(e.first)]});
    for (const auto& s : signs) text += " " + std::to_string(s.first) + " " + std::to_string(s.second);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    Poly* result = homfly(buffer.data());
    if (result)
        for (long k = 0; k < result->len; k++) {
            const Term& t = result->term[k];
            if (t.coef != 0) p[{t.m, t.l}] += t.coef;
        }
    return p;
}

Polynomial polynomial_of(const Diagram& d) {
    // Components joined by a crossing lie in one part.
    const int comps = static_cast<int>(d.components.size());
    std::vector<int> parent(static_cast<size_t>(comps));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> holder(d.sign.size(), -1);
    for (int c = 0; c < comps; c++)
        for (const Passage& q : d.components[static_cast<size_t>(c)]) {
            int& h = holder[static_cast<size_t>(q.id)];
            if (h < 0) h = c;
            else parent[static_cast<size_t>(find_root(parent, c))] = find_root(parent, h);
        }
    std::map<int, std::vector<int>> parts;
    for (int c = 0; c < comps; c++) parts[find_root(parent, c)].push_back(c);

    Polynomial result;
    result[{0, 0}] = 1;
    Polynomial split;  // d = -M^-1 L^-1 - M^-1 L
    split[{-1, -1}] = -1;
    split[{-1, 1}] = -1;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) result = multiply(result, split);
        first = false;
        result = multiply(result, polynomial_of_part(d, part.second));
    }
    return result;
}

void limit_memory(rlim_t bytes) {
    struct rlimit memory;
    if (getrlimit(RLIMIT_AS, &memory) == 0 && (memory.rlim_cur == RLIM_INFINITY || memory.rlim_cur > bytes)) {
        memory.rlim_cur = bytes;
        setrlimit(RLIMIT_AS, &memory);
    }
}

// The library's time for one diagram depends, by a factor of thirty and more, on where each
// component's passages begin, in a way nothing cheap predicts. The same link read from a few
// base points is computed at once in child processes, and the first answer is taken.
std::string race(const Diagram& d) {
    cpu_set_t cpus;
    int racers = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    racers = racers < kMostRacers ? racers : kMostRacers;
    if (racers < 2) return format_polynomial(polynomial_of(d));
    std::vector<pid_t> children;
    std::vector<int> pipes;
    std::fflush(nullptr);
    for (int r = 0; r < racers; r++) {
        int fds[2];
        if (pipe(fds) != 0) break;
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            break;
        }
        if (pid == 0) {
            close(fds[0]);
            limit_memory(kMemoryLimit / static_cast<rlim_t>(racers));
            Diagram turned = d;
            for (auto& comp : turned.components)
                std::rotate(comp.begin(), comp.begin() + static_cast<long>(comp.size() * r / racers), comp.end());
            std::string text = format_polynomial(polynomial_of(turned)) + "\n";
            const char* at = text.data();
            size_t left = text.size();
            while (left > 0) {
                ssize_t n = write(fds[1], at, left);
                if (n <= 0) _exit(1);
                at += n;
                left -= static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        children.push_back(pid);
        pipes.push_back(fds[0]);
    }
    if (children.empty()) return format_polynomial(polynomial_of(d));
    // A child's answer counts only when its whole line has arrived; a child that dies (out of
    // memory, say) leaves the others running.
    std::vector<std::string> got(children.size());
    std::vector<bool> open(children.size(), true);
    std::string answer;
    bool have = false;
    size_t running = children.size();
    while (!have && running > 0) {
        std::vector<pollfd> watch;
        std::vector<size_t> which;
        for (size_t i = 0; i < children.size(); i++)
            if (open[i]) {
                watch.push_back({pipes[i], POLLIN, 0});
                which.push_back(i);
            }
        if (poll(watch.data(), watch.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < watch.size() && !have; k++) {
            if (!watch[k].revents) continue;
            const size_t i = which[k];
            char chunk[4096];
            ssize_t n = read(pipes[i], chunk, sizeof chunk);
            if (n > 0) {
                got[i].append(chunk, static_cast<size_t>(n));
                continue;
            }
            open[i] = false;
            running--;
            int status = 0;
            waitpid(children[i], &status, 0);
            children[i] = 0;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !got[i].empty() && got[i].back() == '\n') {
                answer = got[i].substr(0, got[i].size() - 1);
                have = true;
            }
        }
    }
    for (size_t i = 0; i < children.size(); i++) {
        if (children[i] > 0) {
            kill(children[i], SIGKILL);
            waitpid(children[i], nullptr, 0);
        }
        close(pipes[i]);
    }
    if (!have) {
        std::fprintf(stderr, "homfly: no answer for this diagram within the memory it may take\n");
        std::exit(1);
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    // The library's memory grows exponentially with the crossings; a bound makes a diagram too
    // large for this machine end the program (which the caller reports) instead of the machine.
    limit_memory(kMemoryLimit);
    GC_INIT();
    bool from_stdin = false;
    bool racing = true;
    const char* file = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-stdin") == 0) from_stdin = true;
        else if (std::strcmp(argv[i], "-quiet") == 0 || std::strcmp(argv[i], "-qx") == 0) continue;
        else if (std::strcmp(argv[i], "-single") == 0) racing = false;
        else if (argv[i][0] != '-' && !file) file = argv[i];
        else {
            std::fprintf(stderr, "usage: homfly -stdin [-quiet] [-qx]  or  homfly FILE\n");
            return 2;
        }
    }
    FILE* in = from_stdin ? stdin : (file ? std::fopen(file, "r") : nullptr);
    if (!in) {
        std::fprintf(stderr, file ? "homfly: can't open `%s'\n" : "usage: homfly -stdin [-quiet] [-qx]  or  homfly FILE\n", file);
        return 2;
    }
    std::string text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
    if (in != stdin) std::fclose(in);

    Diagram d;
    if (!parse(text, &d)) return 1;
    if (!comes_from_planar_diagram(d)) {
        fail("the crossings cannot come from a diagram in the plane");
        return 1;
    }

    const std::string result = racing && d.sign.size() >= kRaceFrom ? race(d) : format_polynomial(polynomial_of(d));
    std::printf("The polynomial is:\n%s\n", result.c_str());
    return 0;
}
