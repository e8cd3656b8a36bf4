// The relaxation on many threads: the pool runs every block once, the repulsion agrees with the
// plain pair loop and gives the same bits whatever the thread count, one step agrees with the plain
// step of the force law, and runs repeat exactly on one thread and on many.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "core/segment_distance.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

namespace {
using namespace relax_test;

class ParallelRelaxation : public HeadlessRelaxation {
  protected:
    void TearDown() override {
        set_parallel_threads(0);
        HeadlessRelaxation::TearDown();
    }
};

// Thread counts to compare: one, a few, more than the blocks of a small knot.
const int kThreadCounts[] = {1, 2, 3, 7, 32};

// A closed random Fourier curve (three harmonics), scaled to a mean edge of about `edge`.
TestComponent fourier_curve(int n, unsigned seed, double edge, Vec3 offset = Vec3{0, 0, 0}) {
    sRand(seed);
    double a[3][3], b[3][3];
    for (int c = 0; c < 3; c++)
        for (int h = 0; h < 3; h++) {
            a[c][h] = random_between(-1, 1) / (h + 1);
            b[c][h] = random_between(-1, 1) / (h + 1);
        }
    TestComponent comp;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n, v[3] = {0, 0, 0};
        for (int c = 0; c < 3; c++)
            for (int h = 0; h < 3; h++) v[c] += a[c][h] * std::cos((h + 1) * t) + b[c][h] * std::sin((h + 1) * t);
        comp.beads.push_back(Vec3{v[0], v[1], v[2]});
    }
    double len = 0;
    for (int k = 0; k < n; k++) {
        const Vec3& p = comp.beads[k];
        const Vec3& q = comp.beads[(k + 1) % n];
        len += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    double s = edge * n / len;
    for (Vec3& p : comp.beads) p = Vec3{p.x * s + offset.x, p.y * s + offset.y, p.z * s + offset.z};
    return comp;
}

double norm(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool same_bits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// Beads whose vectors differ in any bit; 0 when the two lists are identical.
int differing(const Vec3* a, const std::vector<Vec3>& b) {
    int count = 0;
    for (size_t k = 0; k < b.size(); k++)
        if (!same_bits(a[k], b[k])) count++;
    return count;
}

// ---- The pool.

TEST_F(ParallelRelaxation, PoolRunsEveryBlockOnce) {
    const int block_counts[] = {0, 1, 2, 5, 64, 1000};
    for (int threads : kThreadCounts) {
        set_parallel_threads(threads);
        EXPECT_EQ(parallel_threads(), threads);
        for (int blocks : block_counts) {
            std::vector<std::atomic<int>> runs(blocks > 0 ? blocks : 1);
            for (auto& r : runs) r = 0;
            auto body = [&](int b) { runs[b]++; };
            for (int round = 0; round < 3; round++) parallel_blocks(blocks, body);
            for (int b = 0; b < blocks; b++) EXPECT_EQ(runs[b], 3) << threads << " threads, block " << b << " of " << blocks;
        }
    }
    set_parallel_threads(0);
    EXPECT_GE(parallel_threads(), 1);
}

// A job of few blocks right after one of many: the workers of the big job come back late (its
// blocks are uneven) while the small one wakes only some of them. Every block of each job runs
// once, none of the big job runs again after it returned, and a stoppable job ends whole too.
TEST_F(ParallelRelaxation, PoolRunsAFewBlocksJobWholeRightAfterAManyBlocksJob) {
    struct Case {
        int many, few;
    };
    const Case cases[] = {{64, 2}, {1000, 3}, {15, 2}, {64, 4}, {7, 1}, {200, 6}};
    for (int threads : {2, 3, 7, 32})
        for (const Case& c : cases) {
            set_parallel_threads(threads);
            std::vector<std::atomic<int>> many(static_cast<size_t>(c.many)), few(static_cast<size_t>(c.few));
            auto run_many = [&](int b) {
                volatile double x = 0;
                for (int i = 0; i < (b % 7 == 0 ? 3000 : 30); i++) x = x + std::sqrt(static_cast<double>(i));
                many[static_cast<size_t>(b)]++;
            };
            auto run_few = [&](int b) { few[static_cast<size_t>(b)]++; };
            for (int round = 1; round <= 40; round++) {
                parallel_blocks(c.many, run_many);
                if (round % 2)
                    parallel_blocks(c.few, run_few);
                else
                    ASSERT_TRUE(parallel_blocks_stoppable(c.few, run_few, "pool test"));
                for (int b = 0; b < c.few; b++)
                    ASSERT_EQ(few[static_cast<size_t>(b)], round) << threads << " threads, " << c.many << " then " << c.few << ", block " << b;
                for (int b = 0; b < c.many; b++)
                    ASSERT_EQ(many[static_cast<size_t>(b)], round) << threads << " threads, " << c.many << " then " << c.few << ", block " << b;
            }
        }
}

TEST_F(ParallelRelaxation, PoolRunsAJobStartedInsideABlockInLine) {
    set_parallel_threads(4);
    std::vector<std::atomic<int>> runs(8 * 8);
    for (auto& r : runs) r = 0;
    auto outer = [&](int a) {
        auto inner = [&](int b) { runs[a * 8 + b]++; };
        parallel_blocks(8, inner);
    };
    parallel_blocks(8, outer);
    for (int k = 0; k < 64; k++) EXPECT_EQ(runs[k], 1) << k;
}

// Pieces of uneven making times go on in order, each once, and no slot is made again before its
// last piece was taken: the caller's slot still holds that piece until then. Also from inside a
// block, where the job runs in line.
TEST_F(ParallelRelaxation, PiecesInOrderKeepTheirOrderAndTheirSlots) {
    for (int threads : kThreadCounts)
        for (long count : {0L, 1L, 7L, 301L}) {
            set_parallel_threads(threads);
            const int width = parallel_piece_width();
            std::vector<long> slots(static_cast<size_t>(2 * width), -1), taken;
            std::atomic<int> reused_early{0};
            std::mutex taken_mutex;
            long handed = 0;  // pieces taken so far, read by the makers under the lock
            auto make = [&](long k, int slot) {
                {
                    std::lock_guard<std::mutex> lock(taken_mutex);
                    if (slots[static_cast<size_t>(slot)] >= 0 && slots[static_cast<size_t>(slot)] >= handed) reused_early++;
                }
                volatile double x = 0;
                for (long i = 0; i < (k % 5 == 0 ? 20000 : 200); i++) x = x + std::sqrt(static_cast<double>(i));
                std::lock_guard<std::mutex> lock(taken_mutex);
                slots[static_cast<size_t>(slot)] = k;
            };
            auto take = [&](long k, int slot) {
                std::lock_guard<std::mutex> lock(taken_mutex);
                EXPECT_EQ(slots[static_cast<size_t>(slot)], k);
                taken.push_back(k);
                handed = k + 1;
            };
            parallel_pieces(count, width, make, take);
            EXPECT_EQ(reused_early, 0) << threads << " threads";
            ASSERT_EQ(static_cast<long>(taken.size()), count) << threads << " threads";
            for (long k = 0; k < count; k++) ASSERT_EQ(taken[static_cast<size_t>(k)], k) << threads << " threads";
        }
    set_parallel_threads(4);
    std::vector<long> order;
    auto outer = [&](int) {
        auto make = [](long, int) {};
        auto take = [&](long k, int) { order.push_back(k); };
        parallel_pieces(50, 3, make, take);
    };
    parallel_blocks(1, outer);
    ASSERT_EQ(order.size(), 50u);
    for (long k = 0; k < 50; k++) EXPECT_EQ(order[static_cast<size_t>(k)], k);
}

// ---- The repulsion against the plain pair loop, on knots large enough to be split into blocks.

struct RepulsionCase {
    const char* name;
    double power;     // epow = (power + 1) / 2: 3 (default), 2.5 (half), 2.15 (pow)
    bool cutoff;      // the form within aelmag
    int first_beads;  // a closed curve
    int second_beads; // an open chain beside it (0: none)
    bool shadow = false; // the chain is the loop's first beads moved 0.05 aside: pairs inside the floor distance
};

const RepulsionCase kRepulsionCases[] = {
    {"default power, one loop", 5.0, false, 1000, 0},
    {"default power, loop and open chain", 5.0, false, 611, 97},
    {"half-integer power", 4.0, false, 700, 41},
    {"general power", 3.3, false, 450, 0},
    {"whole power 2", 3.0, false, 523, 0},
    {"default power within the cutoff", 5.0, true, 800, 33},
    {"small knot, summed in line", 5.0, false, 150, 7},
    {"many chunks, ragged last tile", 5.0, false, 3001, 0},
    {"a strand within the floor distance, far along the chain", 5.0, false, 1500, 700, true},
};

void build_case(const RepulsionCase& c) {
    std::vector<TestComponent> comps{fourier_curve(c.first_beads, 11, 0.4)};
    if (c.second_beads > 0) {
        TestComponent open = fourier_curve(c.second_beads, 23, 0.3, Vec3{1.5, -0.5, 0.25});
        if (c.shadow) {
            open.beads.assign(comps[0].beads.begin(), comps[0].beads.begin() + c.second_beads);
            for (Vec3& p : open.beads) p.z += 0.05;
        }
        open.closed = false;
        comps.push_back(open);
    }
    build_test_knot(comps);
}

// The plain double loop over pairs i < j, in order, from the starting forces.
std::vector<Vec3> plain_pair_loop(const Vec3& start, double cut2) {
    int n = knot.bead_count;
    std::vector<Vec3> f(n, start);
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
            if (cut2 > 0) {
                const Vec3& p = knot.bead_positions[i];
                const Vec3& q = knot.bead_positions[j];
                double r2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
                if (r2 > cut2) continue;
            }
            Vec3 e;
            electric_pair_force(i, j, e);
            f[i] = Vec3{f[i].x + e.x, f[i].y + e.y, f[i].z + e.z};
            f[j] = Vec3{f[j].x - e.x, f[j].y - e.y, f[j].z - e.z};
        }
    return f;
}

// Each pair's two halves are summed in a fixed chunk order, not the plain loop's order: the forces
// agree with the plain loop to rounding (1e-12 of the largest force) and are the same bits on every
// thread count.
// Threads gathered on one processor (as the system leaves them beside other work on every
// processor) settle each on a processor of its own, all at once, and are left free to run on every
// processor the job may use, never pinned; a processor given up on leaving is free for the next
// thread. Where the job may use one processor alone, one thread holds it and the others stay.
TEST_F(ParallelRelaxation, ProcessorSpreadGivesEachThreadAProcessorOfItsOwn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    for (bool narrowed : {false, true}) {
        // The spread takes the processors its maker may use.
        if (narrowed) {
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
        ProcessorSpread spread;
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        const cpu_set_t& allowed = narrowed ? one : all;
        const int threads = narrowed ? 3 : std::min(4, CPU_COUNT(&all));
        std::vector<int> held(static_cast<size_t>(threads), -1);
        std::vector<cpu_set_t> after(static_cast<size_t>(threads));
        std::atomic<int> gathered{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; t++)
            pool.emplace_back([&, t] {
                sched_setaffinity(0, sizeof one, &one);
                gathered++;
                while (gathered.load() < threads) std::this_thread::yield();
                spread.settle(&held[static_cast<size_t>(t)]);
                sched_getaffinity(0, sizeof after[static_cast<size_t>(t)], &after[static_cast<size_t>(t)]);
            });
        for (std::thread& t : pool) t.join();
        std::vector<int> seen;
        for (int t = 0; t < threads; t++) {
            const int h = held[static_cast<size_t>(t)];
            if (h >= 0) seen.push_back(h);
            EXPECT_TRUE(h < 0 || CPU_ISSET(h, &allowed)) << h;
            // A thread that moved is free again on every processor; one that stayed is as it was.
            const cpu_set_t& expected = h >= 0 && h != first ? allowed : one;
            EXPECT_TRUE(CPU_EQUAL(&after[static_cast<size_t>(t)], &expected)) << "thread " << t << " held " << h;
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two threads hold one processor";
        EXPECT_EQ(static_cast<int>(seen.size()), narrowed ? 1 : threads);
        // Given up, the first's processor is taken by the next thread that finds itself there.
        for (int& h : held) spread.leave(&h);
        int again = -1;
        std::thread([&] {
            sched_setaffinity(0, sizeof one, &one);
            spread.settle(&again);
        }).join();
        EXPECT_EQ(again, first);
    }
}

TEST_F(ParallelRelaxation, RepulsionAgreesWithThePlainLoopAndRepeatsOnAnyThreadCount) {
    const Vec3 start{0.125, -2.5, 0.75};
    for (const RepulsionCase& c : kRepulsionCases) {
        params.power = c.power;
        params.aelmag = 1.1;
        compute_force_coefficients();
        build_case(c);
        std::vector<Vec3> expect = plain_pair_loop(start, c.cutoff ? 1.1 * 1.1 : 0.0);
        double biggest = 0;
        for (const Vec3& f : expect) biggest = std::fmax(biggest, norm(f));
        std::vector<Vec3> first;
        for (int threads : kThreadCounts) {
            set_parallel_threads(threads);
            for (int b = 0; b < knot.bead_count; b++) knot.bead_forces[b] = start;
            if (c.cutoff)
                electrostatic_repulsion_within_cutoff();
            else
                electrostatic_repulsion();
            int far = 0;
            for (int b = 0; b < knot.bead_count; b++) {
                const Vec3& f = knot.bead_forces[b];
                if (norm(Vec3{f.x - expect[b].x, f.y - expect[b].y, f.z - expect[b].z}) > 1e-12 * biggest) far++;
            }
            EXPECT_EQ(far, 0) << c.name << ", " << threads << " threads";
            if (first.empty())
                first.assign(knot.bead_forces, knot.bead_forces + knot.bead_count);
            else
                EXPECT_EQ(differing(knot.bead_forces, first), 0) << c.name << ", " << threads << " threads";
        }
    }
}

// ---- One step against the plain step of the force law, and whole runs across thread counts.

// Springs, all-pairs repulsion with r2 r2 r2, the first-order move under the max-dr clamp.
void plain_law_step(std::vector<Vec3>& pos, std::vector<Vec3>& F) {
    compute_force_coefficients();
    int n = knot.bead_count;
    F.assign(n, Vec3{0, 0, 0});
    for (int b = 0; b < n; b++) {
        int j = knot.next_bead[b];
        double dx = pos[j].x - pos[b].x, dy = pos[j].y - pos[b].y, dz = pos[j].z - pos[b].z;
        double r2 = dx * dx + dy * dy + dz * dz;
        double s = r2 < 0.01 ? 0 : r2 * kspring;
        F[b] = Vec3{F[b].x + dx * s, F[b].y + dy * s, F[b].z + dz * s};
        F[j] = Vec3{F[j].x - dx * s, F[j].y - dy * s, F[j].z - dz * s};
    }
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
            double dx = pos[i].x - pos[j].x, dy = pos[i].y - pos[j].y, dz = pos[i].z - pos[j].z;
            double r2 = std::fmax(dx * dx + dy * dy + dz * dz, 0.01);
            double s = kelec / (r2 * r2 * r2);
            F[i] = Vec3{F[i].x + dx * s, F[i].y + dy * s, F[i].z + dz * s};
            F[j] = Vec3{F[j].x - dx * s, F[j].y - dy * s, F[j].z - dz * s};
        }
    for (int b = 0; b < n; b++) {
        double dx = F[b].x * dt, dy = F[b].y * dt, dz = F[b].z * dt;
        double l = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (l > params.max_dr) dx *= params.max_dr / l, dy *= params.max_dr / l, dz *= params.max_dr / l;
        pos[b] = Vec3{pos[b].x + dx, pos[b].y + dy, pos[b].z + dz};
    }
}

struct StepCase {
    const char* name;
    int beads;
    double edge; // mean edge: short edges crowd the beads, so more of them hit the max-dr clamp
};

const StepCase kStepCases[] = {
    {"relaxed spacing", 1200, 0.4},
    {"crowded", 900, 0.12},
    {"below the threaded size", 200, 0.4},
};

TEST_F(ParallelRelaxation, OneStepAgreesWithThePlainLawStep) {
    for (const StepCase& c : kStepCases) {
        for (int threads : {1, 7}) {
            set_parallel_threads(threads);
            build_test_knot({fourier_curve(c.beads, 5, c.edge)});
            collision_mode = kCollisionAllow;
            std::vector<Vec3> pos(knot.bead_positions, knot.bead_positions + knot.bead_count), F;
            plain_law_step(pos, F);
            run_relaxation_batch(1);
            double biggest = 0;
            for (const Vec3& f : F) biggest = std::fmax(biggest, norm(f));
            int bad_forces = 0, bad_positions = 0;
            for (int b = 0; b < knot.bead_count; b++) {
                const Vec3& f = knot.bead_forces[b];
                if (norm(Vec3{f.x - F[b].x, f.y - F[b].y, f.z - F[b].z}) > 1e-12 * biggest) bad_forces++;
                const Vec3& p = knot.bead_positions[b];
                Vec3 d{p.x - pos[b].x, p.y - pos[b].y, p.z - pos[b].z};
                if (norm(d) > 1e-12 * (norm(pos[b]) + params.max_dr)) bad_positions++;
            }
            EXPECT_EQ(bad_forces, 0) << c.name << ", " << threads << " threads";
            EXPECT_EQ(bad_positions, 0) << c.name << ", " << threads << " threads";
        }
    }
}

struct RunCase {
    const char* name;
    bool fast_test; // the fast collision test, else none
    int beads;
    int second_beads; // a second closed curve beside the first (0: none)
    int steps;
};

const RunCase kRunCases[] = {
    {"fast collision test", true, 700, 0, 6},
    {"no collision test", false, 700, 0, 6},
    {"two components with the test", true, 450, 150, 4},
};

// The positions after the case's steps from the same start.
std::vector<Vec3> run_case(const RunCase& c) {
    std::vector<TestComponent> comps{fourier_curve(c.beads, 3, 0.4)};
    if (c.second_beads > 0) comps.push_back(fourier_curve(c.second_beads, 9, 0.4, Vec3{6, 0, 0}));
    build_test_knot(comps);
    collision_mode = c.fast_test ? kCollisionFast : kCollisionAllow;
    params.iteration = 0;
    run_relaxation_batch(c.steps);
    return std::vector<Vec3>(knot.bead_positions, knot.bead_positions + knot.bead_count);
}

TEST_F(ParallelRelaxation, RunsRepeatExactlyOnAnyThreadCount) {
    for (const RunCase& c : kRunCases) {
        set_parallel_threads(1);
        std::vector<Vec3> one = run_case(c);
        std::vector<Vec3> again = run_case(c);
        EXPECT_EQ(differing(again.data(), one), 0) << c.name << ", repeated on one thread";
        for (int threads : kThreadCounts) {
            set_parallel_threads(threads);
            std::vector<Vec3> many = run_case(c);
            EXPECT_EQ(differing(many.data(), one), 0) << c.name << ", " << threads << " threads";
        }
    }
}

// ---- The all-pairs energies (MD, old MD, pinwheel) and the minimum distance: the same bits on
// any thread count, the plain pass's value.

struct EnergyCase {
    const char* name;
    int first_beads, second_beads; // a closed curve and a second one beside it (0: none)
    bool second_open;
};

const EnergyCase kEnergyCases[] = {
    {"one loop, threaded", 900, 0, false},
    {"loop and open chain, threaded", 500, 120, true},
    {"two loops, threaded", 400, 300, false},
    {"small loop, in line", 60, 0, false},
};

TEST_F(ParallelRelaxation, EnergiesAgreeWithThePlainPassOnAnyThreadCount) {
    for (const EnergyCase& c : kEnergyCases) {
        std::vector<TestComponent> comps{fourier_curve(c.first_beads, 13, 0.4)};
        if (c.second_beads > 0) {
            TestComponent second = fourier_curve(c.second_beads, 17, 0.35, Vec3{0.7, 0.3, -0.2});
            second.closed = !c.second_open;
            comps.push_back(second);
        }
        build_test_knot(comps);
        // The plain pass: every pair in the iterator's order, no pruning.
        double plain_md = 0, plain_best = 1e300;
        int plain_i = -1, plain_j = -1;
        for_each_segment_pair([&](int i, int, int j, int) {
            auto length = [](int b) {
                const Vec3& p = knot.bead_positions[b];
                const Vec3& q = knot.bead_positions[knot.next_bead[b]];
                return norm(Vec3{q.x - p.x, q.y - p.y, q.z - p.z});
            };
            const Vec3* pos = knot.bead_positions;
            const int* next = knot.next_bead;
            double d2 = segment_distance_squared(pos[i], pos[next[i]], pos[j], pos[next[j]]);
            plain_md += length(i) * length(j) / d2;
            if (d2 < plain_best) plain_best = d2, plain_i = i, plain_j = j;
        });
        // The pinwheel and old MD sums, plainly: every ordered pair, every non-adjacent bead pair.
        double plain_pinwheel = 0, plain_old = 0;
        {
            const Vec3* pos = knot.bead_positions;
            const int* next = knot.next_bead;
            int n = knot.bead_count;
            Vec3 E, F;
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++) {
                    if (j == i) continue;
                    plain_pinwheel += symmetrical_energy_force(pos[i], pos[next[i]], pos[j], pos[next[j]], E, F, 1);
                    if (j > i && i != knot.prev_bead[j] && i != next[j]) {
                        double li = norm(Vec3{pos[next[i]].x - pos[i].x, pos[next[i]].y - pos[i].y, pos[next[i]].z - pos[i].z});
                        double lj = norm(Vec3{pos[next[j]].x - pos[j].x, pos[next[j]].y - pos[j].y, pos[next[j]].z - pos[j].z});
                        plain_old += li * lj / segment_distance_squared(pos[i], pos[next[i]], pos[j], pos[next[j]]);
                    }
                }
        }
        set_parallel_threads(1);
        const double pinwheel_one = symmetric_energy();
        const double old_one = MD_energy_old();
        EXPECT_NEAR(pinwheel_one, plain_pinwheel, 1e-12 * std::fabs(plain_pinwheel)) << c.name;
        EXPECT_NEAR(old_one, plain_old, 1e-12 * plain_old) << c.name;
        const double md_one = md_energy();
        const double distance_one = minimum_segment_distance();
        EXPECT_NEAR(md_one, plain_md, 1e-12 * plain_md) << c.name;
        EXPECT_EQ(distance_one, std::sqrt(plain_best)) << c.name;
        EXPECT_EQ(closest_pair_first, plain_i) << c.name;
        EXPECT_EQ(closest_pair_second, plain_j) << c.name;
        for (int threads : kThreadCounts) {
            set_parallel_threads(threads);
            double md = md_energy(), pinwheel = symmetric_energy(), old = MD_energy_old();
            EXPECT_EQ(std::memcmp(&md, &md_one, sizeof md), 0) << c.name << ", " << threads << " threads";
            EXPECT_EQ(std::memcmp(&pinwheel, &pinwheel_one, sizeof pinwheel), 0) << c.name << ", " << threads << " threads";
            EXPECT_EQ(std::memcmp(&old, &old_one, sizeof old), 0) << c.name << ", " << threads << " threads";
            EXPECT_EQ(minimum_segment_distance(), distance_one) << c.name << ", " << threads << " threads";
            EXPECT_EQ(closest_pair_first, plain_i) << c.name << ", " << threads << " threads";
            EXPECT_EQ(closest_pair_second, plain_j) << c.name << ", " << threads << " threads";
        }
    }
}

} // namespace
