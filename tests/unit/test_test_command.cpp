// The test command's pieces that the black-box table cannot reach: the closed-form trillion sum
// against Gauss's formula, the environment kept off the console, the LZW copy from a real LZWE
// file, a corrupt knot file leaving the knot alone, and the unit-sphere scatter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/internal_files.h"
#include "io/lzw.h"
#include "knot_fixture.h"
#include "interop/test_command.h"
#include "tests/scratch_folder.h"

namespace {

using relax_test::build_test_knot;
using relax_test::ring;
using relax_test::run_and_capture;

// Each row states 1 + ... + n as high * 10^19 + low. For n = 10^12 the sum is 5 * 10^23 + 5 *
// 10^11, so high is 50000 and low is 500000000000. The product n(n + 1) no longer fits 64 bits
// there, which is why two words are needed.
TEST(TrillionSum, TwoWordsAreGaussSumSplitAtTenToTheNineteen) {
    struct Row {
        unsigned long long n, high, low;
    } rows[] = {
        {0, 0, 0},
        {10, 0, 55},
        {4294967296ULL, 0, 9223372039002259456ULL},          // 2^31 (2^32 + 1), still one word
        {4472135955ULL, 1, 2237948990ULL},                   // just past 10^19
        {1000000000000ULL, 50000, 500000000000ULL},          // the trillium test's own sum
        {1000000000000000ULL, 50000000000ULL, 500000000000000ULL},
    };
    for (const Row& r : rows) {
        // Both words start at 99 so that an output left unwritten fails even in the rows that
        // expect 0.
        unsigned long long high = 99, low = 99;
        trillion_sum_words(r.n, &high, &low);
        EXPECT_EQ(high, r.high) << r.n;
        EXPECT_EQ(low, r.low) << r.n;
        // Low must stay below 10^19, or the same sum could be split in more than one way.
        EXPECT_LT(low, 10000000000000000000ULL);
    }
}

TEST(TrillionSum, StandardOutputFormPrintsTheLimitAndTheTwoWords) {
    testing::internal::CaptureStdout();
    print_trillion_sum_stdout();
    // The expected text assumes a 64-bit type: 2^64 - 1 and 8 bytes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "maximum value is 18446744073709551615, size is 8\nsum is 50000 500000000000\n");
}

TEST(TestCommand, EnvironmentGoesToStandardErrorNotTheConsole) {
    setenv("QX_UNIT_SECRET", "s3cr3t", 1);
    testing::internal::CaptureStderr();
    std::string console = run_and_capture("test env");
    std::string errors = testing::internal::GetCapturedStderr();
    // The variable is removed before the checks so that it does not reach later tests, whatever
    // their outcome.
    unsetenv("QX_UNIT_SECRET");
    EXPECT_NE(errors.find("QX_UNIT_SECRET: s3cr3t\n"), std::string::npos);
    EXPECT_EQ(console.find("s3cr3t"), std::string::npos) << console;
}

// Gives each test its own working folder, because the command writes to relative names, and puts
// back the process-wide state it changes: the test file paths and the current folder.
class TestCommandFiles : public ::testing::Test {
  protected:
    std::string saved, folder;
    TestFiles saved_files;
    void SetUp() override {
        saved_files = test_files();
        char here[4096];
        saved = getcwd(here, sizeof here) ? here : ".";
        // A folder of its own: ctest runs the tests of this fixture side by side.
        folder = make_scratch_folder("test-command");
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        set_test_files(saved_files);
        // The process leaves the folder before it is deleted.
        EXPECT_EQ(chdir(saved.c_str()), 0);
        remove_scratch_folder(folder);
    }
};

// Builds the input by hand: the tag LZWE, the text length and the bit count as 32-bit numbers with
// the low byte first, then the encoded stream. The 45 characters of text give the length bytes 45,
// 0, 0, 0.
TEST_F(TestCommandFiles, LzwCopiesTheDecodedBytesToCTestDat) {
    std::string text = "knot knot knot not a knot, a knot not knotted";
    uint8_t* stream = nullptr;
    int bytes = 0, bits = 0;
    ASSERT_TRUE(lzw::easyEncode(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), &stream, &bytes, &bits));
    std::vector<uint8_t> file = {'L', 'Z', 'W', 'E'};
    for (int32_t v : {int32_t(text.size()), int32_t(bits)})
        for (int k = 0; k < 4; ++k) file.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    file.insert(file.end(), stream, stream + bytes);
    // easyEncode hands over an array that the caller must free; its bytes have been copied into
    // file by now.
    delete[] stream;
    std::string path = folder + "/data.lzw";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    set_test_files({path, "", ""});
    std::string out = run_and_capture("test lzw");
    EXPECT_EQ(out.find("major failure"), std::string::npos) << out;
    FILE* copy = std::fopen("c-test.dat", "rb");
    ASSERT_TRUE(copy) << out;
    // The buffer is larger than the text, so surplus bytes in the copy would show up in the
    // comparison.
    std::string got(200, '\0');
    got.resize(std::fread(&got[0], 1, got.size(), copy));
    std::fclose(copy);
    EXPECT_EQ(got, text);
}

TEST_F(TestCommandFiles, ACorruptKnotFileLeavesTheKnotAsItWas) {
    std::string path = folder + "/broken.k";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The data breaks off two bytes after LOCF, so the load has to fail partway through.
    std::fputs("Quixoran 1.0  \f\nLOCF\x01\x02", f);
    std::fclose(f);
    set_test_files({"", "", path});
    build_test_knot({ring(7, 2.0)});
    // A copy, not a reference, so that it still holds the old position after the command has run.
    Vec3 first = knot.bead_positions[0];
    run_and_capture("test bknot");
    EXPECT_EQ(knot.bead_count, 7);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, first.x);
}

TEST(TestCommand, ScatterPutsEveryBeadOnTheUnitSphere) {
    build_test_knot({ring(40, 3.0), ring(9, 5.0, 1.0)});
    // Cleared first so that the check at the end proves the scatter itself sets the flag.
    params.dirty = 0;
    scatter_beads_on_unit_sphere();
    double mean_z = 0;
    for (int i = 0; i < knot.bead_count; i++) {
        EXPECT_NEAR(vector_length(&knot.bead_positions[i]), 1.0, 1e-12) << i;
        mean_z += knot.bead_positions[i].z / knot.bead_count;
    }
    // Guards against beads crowding at one pole. For 49 beads spread evenly over the sphere the
    // mean z has a standard deviation of about 0.08, so 0.5 leaves a wide margin for chance.
    EXPECT_LT(std::fabs(mean_z), 0.5);
    EXPECT_EQ(params.dirty, 1);
}

TEST(TestCommand, AKnotFilesCommandLinesStoreNoInternalFile) {
    clear_internal_files();
    int saved_secure = secure_mode;
    // Both flags together stand for a command line read from a knot file in secure mode.
    secure_mode = file_command_mode = 1;
    // The order in which these three calls run is unspecified, and the checks below do not depend
    // on it.
    std::string out = run_and_capture("test intfex") + run_and_capture("test file o planted") +
                      run_and_capture("test file p planted \"exit f\"");
    secure_mode = saved_secure;
    file_command_mode = 0;
    EXPECT_EQ(internal_file_number("gumby"), 0) << out;  // 0: no such file
    EXPECT_EQ(internal_file_number("planted"), 0) << out;
    EXPECT_NE(out.find("closed world: `test' is not allowed here"), std::string::npos) << out;
    // The same subcommand works once the flags are back, so the refusal above came from the mode
    // and not from a broken command.
    run_and_capture("test file o allowed");
    EXPECT_GT(internal_file_number("allowed"), 0);
    clear_internal_files();
}

}  // namespace
