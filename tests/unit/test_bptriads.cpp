// Base-pair triads and sequences: sequences cycled over the beads, frames carried along a chain with
// a twist, the set forms, the models' refusals, and the TRIA and ATGC sections' bytes and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/speech.h"
#include "dna/bptriad.h"
#include "dna/dna_services.h"
#include "io/byte_order.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"

namespace {
// Drives the dna commands through the command interpreter and checks both the text they print and
// the bptriad state they leave. A test starts with fresh, which builds a knot and empties its
// triads and sequences, then uses run to execute lines and collect their output. The section tests
// write one component to a captured stream and hand the reader the bytes from after the tag. The
// knot, bptriad and the captured text are globals, so the order of calls within a test matters,
// and the fixture clears triads and sequences afterwards.
std::string run(const char* line) {
    if (!command_exists("dna")) register_all_commands();
    captured_output.clear();
    capture_output = 1;
    execute_command_line(line);
    capture_output = 0;
    return captured_output;
}

// Bead i lies at i times step, so each edge equals step and the chain's direction is known
// exactly. The frame tests rely on this when they expect w to equal the step direction.
std::vector<Vec3> straight(int n, const Vec3& step = {0, 0, 1}) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({i * step.x, i * step.y, i * step.z});
    return p;
}

// The knot comes first because triads are indexed by its beads and sequences by its components;
// the tables are then refreshed for that knot, and the clearing leaves both counts at zero for the
// test.
void fresh(const std::vector<TestComponent>& comps) {
    build_test_knot(comps);
    refresh_bptriad_tables();
    clear_bptriads();
    clear_base_sequences();
}

// One digit for each bead, running on through all components. The codes follow the order A, T, G,
// C, so a knot holding GATC gives 2013.
std::string types_of_beads() {
    std::string s;
    for (int i = 0; i < knot.bead_count; i++) s += static_cast<char>('0' + bptriad.triads[i].base_type);
    return s;
}

void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each test leaves no triads and no base sequences behind: a later test in the same process
// would find them in every knot it writes (a TRIA section for each component).
class DnaTriadTest : public ::testing::Test {
protected:
    void TearDown() override {
        clear_bptriads();
        clear_base_sequences();
    }
};

}  // namespace

using AtgcSection = DnaTriadTest;
using BaseSequences = DnaTriadTest;
using Speech = DnaTriadTest;
using TriaSection = DnaTriadTest;
using Triads = DnaTriadTest;

// The position in the word carries on from one component to the next instead of starting again:
// with ATG over 4 and 3 beads, bead 4 takes letter 4 mod 3 = 1, a T, so the second component reads
// TGA. Digits 0 to 3 may stand for the letters, and a word longer than the chain is cut, as 3012
// on three beads gives CAT.
TEST_F(BaseSequences, AWordIsRepeatedOverTheBeadsOfAllComponentsInOrder) {
    const struct {
        std::vector<int> beads;
        const char* word;
        std::vector<std::string> letters;
        const char* types;
    } cases[] = {
        {{7}, "ATG", {"ATGATGA"}, "0120120"},
        {{7}, "atg", {"ATGATGA"}, "0120120"},
        {{4, 3}, "ATG", {"ATGA", "TGA"}, "0120120"},
        {{5}, "cgTa", {"CGTAC"}, "32103"},
        {{3}, "3012", {"CAT"}, "301"},
    };
    for (const auto& c : cases) {
        std::vector<TestComponent> comps;
        for (int n : c.beads) comps.push_back({straight(n), false});
        fresh(comps);
        std::string out = run((std::string("dna sequence ") + c.word).c_str());
        for (size_t k = 0; k < c.letters.size(); k++) {
            EXPECT_EQ(bptriad.sequences[k], c.letters[k]) << c.word;
            EXPECT_NE(out.find("#" + std::to_string(k) + ": " + c.letters[k] + "\n"), std::string::npos) << out;
        }
        EXPECT_EQ(types_of_beads(), c.types) << c.word;
        EXPECT_EQ(bptriad.sequence_count, static_cast<int>(c.beads.size()));
    }
}

// The whole word has to be checked before anything is stored: GAXC starts with two valid letters,
// yet GATC must still be there afterwards. The digit 4 is refused because the codes end at 3.
TEST_F(BaseSequences, OtherLettersAndAMissingWordAreRefusedAndLeaveTheSequence) {
    fresh({{straight(4), false}});
    run("dna sequence GATC");
    for (const char* line : {"dna sequence GAXC", "dna sequence A-B", "dna sequence 4", "dna sequence"}) {
        std::string out = run(line);
        EXPECT_EQ(out.substr(0, 5), " *** ") << line << ": " << out;
        EXPECT_EQ(bptriad.sequences[0], "GATC") << line;
    }
    EXPECT_NE(run("dna sequence").find("specify a word"), std::string::npos);
}

TEST_F(BaseSequences, RandomSequencesUseTheFourLettersAndGiveOrthonormalFrames) {
    fresh({{straight(60), false}});
    run("dna randomize");
    ASSERT_EQ(bptriad.sequences[0].size(), 60u);
    for (int i = 0; i < 60; i++) {
        const BasePairTriad& t = bptriad.triads[i];
        // The letter in the sequence and the code in the triad describe the same base in two
        // places, so they must agree bead by bead.
        EXPECT_EQ(bptriad.sequences[0][static_cast<size_t>(i)], "ATGC"[t.base_type]);
        Vec3 uxv;
        cross_product(&uxv, &t.u, &t.v);
        // u x v = w together with a unit u perpendicular to v makes the frame right-handed; a
        // swapped u and v would give -w and fail.
        expect_near(uxv, t.w, 1e-12);
        EXPECT_NEAR(vector_length(&t.u), 1, 1e-12);
        EXPECT_NEAR(dot_product(&t.u, &t.v), 0, 1e-12);
    }
}

TEST_F(Triads, StandardFramesOnAStraightChainTurnByTheTwistAtEachBead) {
    for (double twist : {0.0, 36.0, -20.0}) {
        fresh({{straight(8, {1, 0, 0}), false}});
        run(("dna standard " + std::to_string(twist)).c_str());
        // An assertion instead of an expectation, because the loops below index eight triads and
        // must not run on a shorter table.
        ASSERT_EQ(bptriad.triad_count, 8);
        for (int i = 0; i < 8; i++) {
            const BasePairTriad& t = bptriad.triads[i];
            expect_near(t.w, {1, 0, 0}, 1e-12);
            EXPECT_NEAR(dot_product(&t.u, &t.w), 0, 1e-12);
            Vec3 uxv;
            cross_product(&uxv, &t.u, &t.v);
            expect_near(uxv, t.w, 1e-12);
        }
        for (int i = 1; i < 8; i++) {
            const BasePairTriad &a = bptriad.triads[i - 1], &b = bptriad.triads[i];
            // signed turn of u about w from bead i-1 to bead i
            Vec3 axu;
            cross_product(&axu, &a.u, &b.u);
            // Both u vectors are unit length and perpendicular to the shared w, so the dot product
            // along w is the sine of the turn and the dot product of the two is its cosine. atan2
            // keeps the sign, which an arc cosine would lose: a twist of -20 would then pass as
            // 20.
            double turn = std::atan2(dot_product(&axu, &b.w), dot_product(&a.u, &b.u)) * 180 / M_PI;
            EXPECT_NEAR(turn, twist, 1e-9) << "bead " << i << " twist " << twist;
        }
    }
}

TEST_F(Triads, FramesFollowABendWithoutTurningAboutTheChain) {
    // a right angle: x for three edges, then y
    fresh({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}}, false}});
    run("dna twist");
    // Beads 2 and 4 lie on either side of the corner at bead 3, so their w is the direction of the
    // edge that leaves them: x before the bend, y after it. The corner itself is not checked.
    expect_near(bptriad.triads[2].w, {1, 0, 0});
    expect_near(bptriad.triads[4].w, {0, 1, 0});
    // parallel transport keeps the binormal z where the bend lies in the xy-plane
    const BasePairTriad& first = bptriad.triads[0];
    Vec3 z = {0, 0, 1};
    // The turn that carries x to y is about z, so it leaves the z part of u unchanged. Equal z
    // parts at beads 0 and 5 mean that the frame gained no extra turn about the chain.
    double before = dot_product(&first.u, &z), after = dot_product(&bptriad.triads[5].u, &z);
    EXPECT_NEAR(before, after, 1e-12);
}

TEST_F(Triads, SetFormsAndRefusals) {
    fresh({{straight(3), false}});
    // Index 0 is refused here although the knot has three beads, because fresh left no triads.
    // After the world command below the same index is accepted.
    EXPECT_NE(run("dna set 0").find("absurd value of 0 for index"), std::string::npos);
    run("dna world");
    // (1,0,0) and (2,0,0) have a null cross product, so no w can be formed from them.
    EXPECT_NE(run("dna set 0 1 0 0 2 0 0").find("vectors are either (anti-)parallel or one is null!"),
              std::string::npos);
    // The second vector need not be perpendicular: (1,1,0) loses its part along u, (1,0,0), and
    // becomes v = (0,1,0), and w = u x v = (0,0,1). The next line prints this frame, since an
    // index without vectors asks for the stored one.
    EXPECT_EQ(run("dna set 0 1 0 0 1 1 0"), "");
    EXPECT_EQ(run("dna set 0"), "u = (1.00000, 0.00000, 0.00000), v = (0.00000, 1.00000, 0.00000), w = (0.00000, "
                                "0.00000, 1.00000)\n");
    EXPECT_NE(run("dna set 0 1 2").find("usage: bptriad set INDEX x1 y1 z1 x2 y2 z2"), std::string::npos);
    // With three beads the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_NE(run("dna set 3").find("absurd value of 3 for index"), std::string::npos);
    // The direction given is scaled to unit length: (0,0,-2) yields w = (0,0,-1).
    run("dna world 0 0 -2");
    expect_near(bptriad.triads[2].w, {0, 0, -1});
}

TEST_F(Triads, KeywordsByPrefixOrderAndTheirMessages) {
    fresh({{straight(3), false}});
    const struct {
        const char* line;
        const char* expect;
    } cases[] = {
        {"dna voice 9", "voice set to Bells\n"},
        {"dna voice -2", "voice set to Pipe Organ\n"},
        {"dna voice 2", "voice set to Bad News\n"},
        {"dna sc 0.5", "scale is 0.500000\n"},
        {"dna dimensions", "dimensions are (0.900000, 0.400000, 0.100000)\n"},
        {"dna atom 0 1 1 0 0", " *** foolishly specified value (0) for label\n"},
        {"dna atom 109", " *** absurd number (109) of atoms requested\n"},
        {"dna atom shape 4", "using shape 4\n"},
        {"dna atom 1 2", " *** ridiculous usage of this command\n"},
        {"dna base 0", " *** detestable number (0) of bases requested\n"},
        {"dna base 2", ""},
        {"dna base 1 shape.txt", " *** must have some atoms first!\n"},
        {"dna base 2 x", " *** foolishly specified value (2) for label\n"},
        {"dna base", " *** odius usage\n"},
        {"dna frob", " *** unknown option `frob'\n"},
    };
    // The whole output is compared, so an extra line fails as well as a wrong one. An empty
    // expectation means that the command must succeed silently.
    for (const auto& c : cases) EXPECT_EQ(run(c.line), c.expect) << c.line;
    // The commands above left the scale at 0.5 and the atom shape at 4. The fixture clears only
    // triads and sequences, so without this reset those settings would carry over into later
    // tests.
    reset_bptriad_defaults();
    EXPECT_EQ(bptriad.atom_shape, 0);
    EXPECT_DOUBLE_EQ(bptriad.scale, 5.0 / 17.0);
    // "s" and "se" select set, "seq" the sequence
    EXPECT_NE(run("dna s 0").find("absurd value"), std::string::npos);
    EXPECT_NE(run("dna seq").find("specify a word"), std::string::npos);
}

TEST_F(Speech, TheSequenceIsSpokenLetterByLetterWithTheMappedVoice) {
    fresh({{straight(5), false}, {straight(2), false}});
    run("dna sequence GATTA");
    // Only the argument list is built and compared, so nothing is spoken here. Letters are
    // separate arguments, which is what makes them come out one by one instead of as a word.
    std::vector<std::string> argv = sing_arguments(0, "Cellos");
    std::vector<std::string> want = {"espeak-ng", "-v", espeak_voice_for("Cellos"), "G", "A", "T", "T", "A"};
    EXPECT_EQ(argv, want);
    EXPECT_NE(std::string(espeak_voice_for("Bells")), "Bells");
    // The knot has components 0 and 1, so 2 is the first index without a sequence; it gives an
    // empty list, while the command below answers the same condition with a message.
    EXPECT_TRUE(sing_arguments(2, "Bells").empty());
    EXPECT_NE(run("dna sing 7").find("component #7 has no base sequence"), std::string::npos);
}

TEST_F(AtgcSection, WrittenByteForByteAndReadBackIntoTheNextSlot) {
    fresh({{straight(5), false}});
    run("dna sequence GATTC");
    std::string bytes = capture_stream([](FILE* f) { EXPECT_EQ(write_atgc_section(f, 0), 1); });
    // 4 tag bytes, 4 length bytes and 5 letters make 13. The explicit count is needed because the
    // zero bytes in the length word would otherwise end the string at the tag.
    EXPECT_EQ(bytes, std::string("ATGC\0\0\0\5GATTC", 13));
    clear_base_sequences();
    // The reader starts at the length word, so the tag is cut off. Clearing first sets the count
    // to zero, which makes slot 0 the next one to fill.
    const std::string section = bytes.substr(4);
    FILE* f = stream_over(section);
    EXPECT_EQ(read_atgc_section(f), 1);
    std::fclose(f);
    EXPECT_EQ(bptriad.sequences[0], "GATTC");
    EXPECT_EQ(bptriad.sequence_count, 1);
}

TEST_F(AtgcSection, AMismatchedLengthWritesNothing) {
    fresh({{straight(12), false}});
    refresh_bptriad_tables();
    // The sequence is set directly because the command gives one letter to each bead and could not
    // produce 11 letters for 12 beads.
    bptriad.sequences[0] = std::string(11, 'A');
    bptriad.sequence_count = 1;
    // Not even the tag may be written: a tag without its section would upset whoever reads the
    // file next. The reason is left in text_buffer instead of being printed.
    EXPECT_EQ(capture_stream([](FILE* f) { EXPECT_EQ(write_atgc_section(f, 0), 0); }), "");
    EXPECT_STREQ(text_buffer, "!length mismatch (11 != 12) for component #0");
}

TEST_F(AtgcSection, UnsafeOrOversizedSectionsAreRefused) {
    const struct {
        uint32_t length;
        std::string letters;
        const char* message;
    } cases[] = {
        {4, "GAXC", "other than A, T, G, C"},
        {4, std::string("GA\0C", 4), "other than A, T, G, C"},
        {4, "GA\"C", "other than A, T, G, C"},
        {9, "GATTACAGA", "for a component of 5 beads"},  // more letters than beads
        {0xfffffff0u, "GATC", "for a component of 5 beads"},
        {5, "GAT", "for a component of 5 beads"},  // runs past the bytes there are
    };
    for (const auto& c : cases) {
        fresh({{straight(5), false}});
        std::string bytes(4, '\0');
        // The length is encoded apart from the letters so that the two can disagree. The first
        // three rows declare 4, which fits the five beads, so there the letters themselves must
        // cause the refusal.
        encode_be_u32(reinterpret_cast<unsigned char*>(&bytes[0]), c.length);
        bytes += c.letters;
        FILE* f = stream_over(bytes);
        captured_output.clear();
        capture_output = 1;
        EXPECT_EQ(read_atgc_section(f), 0) << c.letters;
        capture_output = 0;
        std::fclose(f);
        EXPECT_NE(captured_output.find(c.message), std::string::npos) << captured_output;
        // A refused section must not use up a slot or leave part of its letters behind.
        EXPECT_EQ(bptriad.sequence_count, 0);
        EXPECT_TRUE(bptriad.sequences[0].empty());
    }
    // lower case is taken and stored as capitals
    fresh({{straight(4), false}});
    const std::string lower("\0\0\0\4gatc", 8);
    FILE* f = stream_over(lower);
    EXPECT_EQ(read_atgc_section(f), 1);
    std::fclose(f);
    EXPECT_EQ(bptriad.sequences[0], "GATC");
}

TEST_F(TriaSection, WrittenAsUAndVAndReadBackWithWRebuilt) {
    fresh({{straight(3, {1, 0, 0}), false}});
    run("dna standard 30");
    std::string bytes = capture_stream([](FILE* f) { write_tria_section(f, 0); });
    // Three beads with two vectors of three 4-byte floats each make 72 bytes; w is not stored,
    // since it follows from u and v.
    ASSERT_EQ(bytes.size(), 8u + 72u);
    EXPECT_EQ(bytes.substr(0, 4), "TRIA");
    EXPECT_EQ(decode_be_u32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4), 72u);
    EXPECT_FLOAT_EQ(decode_be_f32(reinterpret_cast<const unsigned char*>(bytes.data()) + 8),
                    static_cast<float>(bptriad.triads[0].u.x));
    std::vector<BasePairTriad> before(bptriad.triads.begin(), bptriad.triads.begin() + 3);
    clear_bptriads();
    const std::string section = bytes.substr(4);
    FILE* f = stream_over(section);
    EXPECT_EQ(read_tria_section(f), 1);
    std::fclose(f);
    ASSERT_EQ(bptriad.triad_count, 3);
    for (int i = 0; i < 3; i++) {
        // The file holds 32-bit floats while the triads are doubles, so the frames agree only to
        // about single precision.
        expect_near(bptriad.triads[i].u, before[static_cast<size_t>(i)].u, 1e-6);
        expect_near(bptriad.triads[i].v, before[static_cast<size_t>(i)].v, 1e-6);
        expect_near(bptriad.triads[i].w, before[static_cast<size_t>(i)].w, 1e-6);
    }
    // Writing what was read must give the same bytes, so rebuilding the frames may not shift a
    // stored float.
    EXPECT_EQ(capture_stream([](FILE* out) { write_tria_section(out, 0); }), bytes);
}

TEST_F(TriaSection, ParallelVectorsGiveZeroWAndVAndOversizedSectionsAreRefused) {
    fresh({{straight(2), false}});
    std::string bytes(4, '\0');
    // 24 bytes is one triad, six floats. The component has two beads, so a section shorter than
    // the component is accepted.
    encode_be_u32(reinterpret_cast<unsigned char*>(&bytes[0]), 24);
    for (float x : {2.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f}) {
        unsigned char b[4];
        uint32_t u;
        // The bit pattern is copied into an integer so that it can be stored high byte first, as
        // the section requires.
        std::memcpy(&u, &x, 4);
        encode_be_u32(b, u);
        bytes.append(reinterpret_cast<char*>(b), 4);
    }
    FILE* f = stream_over(bytes);
    EXPECT_EQ(read_tria_section(f), 1);
    std::fclose(f);
    // u = (2,0,0) is scaled to (1,0,0). v = (4,0,0) lies wholly along it, so nothing is left once
    // that part is removed, and w is null too. Zeros are expected here, where dividing by a zero
    // length would give NaN.
    expect_near(bptriad.triads[0].u, {1, 0, 0});
    expect_near(bptriad.triads[0].v, {0, 0, 0});
    expect_near(bptriad.triads[0].w, {0, 0, 0});

    // Both lengths are whole multiples of 24, so it is their size that must be refused: 72 means
    // three triads for two beads even though the bytes are there, and the other means 89478485.
    for (uint32_t length : {72u, 0x7ffffff8u}) {
        fresh({{straight(2), false}});
        std::string big(4, '\0');
        encode_be_u32(reinterpret_cast<unsigned char*>(&big[0]), length);
        big += std::string(72, '\0');
        f = stream_over(big);
        captured_output.clear();
        capture_output = 1;
        EXPECT_EQ(read_tria_section(f), 0) << length;
        capture_output = 0;
        std::fclose(f);
        EXPECT_NE(captured_output.find("for a component of 2 beads"), std::string::npos) << captured_output;
        EXPECT_EQ(bptriad.triad_count, 0);
    }
}

TEST_F(AtgcSection, AComponentSavedWithoutASequenceKeepsTheOthersOnTheirOwnComponents) {
    // The process number keeps test processes that run at the same time in one directory from
    // overwriting each other's file.
    const std::string file = "qx-atgc-test-" + std::to_string(getpid()) + ".k";
    set_default_parameters();
    fresh({{straight(4), false}, {straight(3, {1, 0, 0}), false}, {straight(2, {0, 1, 0}), false}});
    // The word runs on over 4, 3 and 2 beads, giving GATC, GAT and CG.
    run("dna sequence GATC");
    bptriad.sequences[0] = "GAT";  // one letter short: component 0 is saved without its sequence
    std::string out = run(("save " + file).c_str());
    EXPECT_NE(out.find("length mismatch (3 != 4) for component #0"), std::string::npos) << out;
    // Clearing before the load makes sure that what is checked below came from the file and not
    // from memory.
    clear_base_sequences();
    run(("load " + file).c_str());
    // If sections simply filled slots in the order they are met, GAT would land on component 0.
    // The empty slot must stay and be counted, so sequence_count is 3 with two sequences present.
    EXPECT_TRUE(bptriad.sequences[0].empty());
    EXPECT_EQ(bptriad.sequences[1], "GAT");
    EXPECT_EQ(bptriad.sequences[2], "CG");
    EXPECT_EQ(bptriad.sequence_count, 3);
    std::remove(file.c_str());
}
