// Search lists, the open routine's refusals and limits, the versions check and temporary files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/output.h"
#include "output_capture.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "tests/scratch_folder.h"

namespace {

// A private folder for one test, made and removed around it.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string templ_pattern = scratch_base() + "/qxunit-XXXXXX";
        char* templ = &templ_pattern[0];
        path = mkdtemp(templ);
    }
    ~TempFolder() {
        // With an error_code, remove_all reports a failure there instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Replaces a file of the same name, which the versions test uses to rewrite its file. A
    // subfolder in the name must exist already, since fopen makes none. The file is closed before
    // the return, so the text can be read at once.
    std::string file(const std::string& name, const std::string& text) const {
        std::string full = path + "/" + name;
        FILE* f = std::fopen(full.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return full;
    }
};


}  // namespace

TEST(SearchLists, PartsKeepTheirOrderAtTheFrontAndEmptyPartsAddNothing) {
    clear_search_lists();
    add_search_dirs("/old", "r");
    // The group goes in front of "/old" but keeps its own order; the empty parts between the two
    // bars and after the last one are dropped.
    add_search_dirs("/a||/b|", "r");
    add_search_dirs("/w", "a");  // only r, w and x name lists
    EXPECT_EQ(search_list('r'), (std::vector<std::string>{"/a", "/b", "/old"}));
    EXPECT_TRUE(search_list('w').empty());
    clear_search_lists();
}

TEST(OpenFile, FindsFilesThroughTheListsNewestFirstAndReportsThePath) {
    TempFolder a, b;
    a.file("x.txt", "from a\n");
    b.file("x.txt", "from b\n");
    clear_search_lists();
    add_search_dirs(a.path.c_str(), "r");
    add_search_dirs(b.path.c_str(), "r");
    int found = 0;
    // Both folders hold x.txt, so the path returned shows that the folder added last is searched
    // first.
    EXPECT_EQ(find_file_path("x.txt", &found), b.path + "/x.txt");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(find_file_path("missing.txt", &found), "");
    EXPECT_EQ(found, 0);
    clear_search_lists();
}

TEST(OpenFile, AbsoluteNameIsTriedOnceUnchanged) {
    TempFolder a;
    std::string full = a.file("abs.txt", "x\n");
    clear_search_lists();
    add_search_dirs("/nonexistent-1|/nonexistent-2", "r");
    EXPECT_EQ(file_exists_on_search_path(full.c_str()), 1);
    // The file exists, but its folder is not on the list, so the bare name does not reach it.
    EXPECT_EQ(file_exists_on_search_path("abs.txt"), 0);
    clear_search_lists();
}

// The one more try at home is for the next open only: a help page found on the lists left it set,
// and the instrument list's quiet test for its file then found the file at home, taking the try
// away from the real open that followed, which failed.
TEST(OpenFile, OneTryAtHomeIsForTheNextOpenOnly) {
    TempFolder lists, home;
    lists.file("page.txt", "on the lists\n");
    home.file("home-only.txt", "at home\n");
    const std::string saved_home = home_dir;
    home_dir = home.path;
    clear_search_lists();
    add_search_dirs(lists.path.c_str(), "r");
    CaptureOutput capture;
    FILE* f = nullptr;
    try_home_once = 1;
    ASSERT_EQ(open_file_on_search_path("page.txt", "r", &f), 1);
    std::fclose(f);
    // The file is there at home, so 0 shows that the open above used up the flag although it found
    // its page on the lists.
    EXPECT_EQ(file_exists_on_search_path("home-only.txt"), 0);
    try_home_once = 1;
    ASSERT_EQ(open_file_on_search_path("home-only.txt", "r", &f), 1);
    std::fclose(f);
    // The open just before took the one try, so the same name now fails; the quiet form keeps the
    // captured output empty.
    EXPECT_EQ(open_file_on_search_path_quietly("home-only.txt", "r", &f), 0);
    EXPECT_EQ(captured_output, "");
    home_dir = saved_home;
    clear_search_lists();
}

TEST(OpenFile, FailureIsReportedUnlessQuiet) {
    clear_search_lists();
    CaptureOutput capture;
    FILE* f = nullptr;
    EXPECT_EQ(open_file_on_search_path("no-such-file.qxs", "r", &f), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(captured_output, " *** can't open file `no-such-file.qxs'\n");
    captured_output.clear();
    EXPECT_EQ(open_file_on_search_path_quietly("no-such-file.qxs", "r", &f), 0);
    EXPECT_EQ(captured_output, "");
    // The quiet open must leave this at 1, or later ordinary opens would fail without a message.
    EXPECT_EQ(complain_on_open_failure, 1);
}

TEST(OpenFile, OverLongPathFailsAsCantOpen) {
    clear_search_lists();
    CaptureOutput capture;
    // 5000 characters exceed the 4096-byte path limit of Linux, so neither reading nor writing can
    // succeed.
    std::string name(5000, 'n');
    FILE* f = nullptr;
    EXPECT_EQ(open_file_on_search_path(name.c_str(), "r", &f), 0);
    EXPECT_EQ(open_file_on_search_path(name.c_str(), "w", &f), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(captured_output.find("can't open file"), std::string::npos);
}

TEST(OpenFile, SecureModeRefusesEveryWritingMode) {
    TempFolder a;
    clear_search_lists();
    add_search_dirs(a.path.c_str(), "w");
    add_search_dirs(a.path.c_str(), "r");
    // The file exists and its folder is on both lists, so the refusals below come from secure mode
    // and not from a failed search.
    std::string existing = a.file("keep.txt", "original\n");
    CaptureOutput capture;
    secure_mode = 1;
    // "r+" belongs here although it starts with r: it opens an existing file for writing as well.
    for (const char* mode : {"w", "a", "wb", "r+"}) {
        FILE* f = nullptr;
        EXPECT_EQ(open_file_on_search_path("keep.txt", mode, &f), 0) << mode;
        EXPECT_EQ(f, nullptr) << mode;
    }
    FILE* r = nullptr;
    EXPECT_EQ(open_file_on_search_path("keep.txt", "r", &r), 1);
    if (r) std::fclose(r);
    // Reset before the ASSERT lines, which leave the test at once on failure and would keep secure
    // mode on for later tests.
    secure_mode = 0;
    EXPECT_NE(captured_output.find("secure mode"), std::string::npos);
    char buf[32] = {0};
    // Read with plain fopen, past the routine under test; a "w" that got through would have
    // emptied the file.
    FILE* check = std::fopen(existing.c_str(), "r");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(std::fgets(buf, sizeof buf, check), nullptr);
    std::fclose(check);
    EXPECT_STREQ(buf, "original\n");
    clear_search_lists();
}

TEST(OpenFile, NoclobberRefusesToOverwriteWithoutComplaint) {
    TempFolder a;
    a.file("exists.txt", "x\n");
    clear_search_lists();
    add_search_dirs(a.path.c_str(), "w");
    CaptureOutput capture;
    params.noclobber = 1;
    FILE* f = nullptr;
    EXPECT_EQ(open_file_on_search_path("exists.txt", "w", &f), 0);
    params.noclobber = 0;
    // The exact match also shows that no "can't open file" complaint is added, and that the
    // message gives the full path found through the w list.
    EXPECT_EQ(captured_output, "file `" + a.path + "/exists.txt' already exists, ignoring save...\n");
    clear_search_lists();
}

// Units are decimal, and the range is chosen from the unrounded value: 999999 is still below a
// million, so it rounds to 1000k, while 1000000 becomes 1.00M. In the same way 9999999 gives
// 10.00M with two decimals and 10000000 gives 10.0M with one.
TEST(MemorySize, UnitsByRange) {
    struct Row {
        double bytes;
        const char* text;
    } rows[] = {
        {0, "0k"},           {999999, "1000k"},    {1000000, "1.00M"},  {9999999, "10.00M"},
        {10000000, "10.0M"}, {99999999, "100.0M"}, {100000000, "100M"}, {1500000000, "1.500G"},
    };
    for (const Row& r : rows) EXPECT_EQ(format_memory_size(r.bytes), r.text) << r.bytes;
}

// A result of 0 accepts the file. With 18 in front, 5136 passes and 5137 does not; 19 passes even
// with 1, and 17 fails with it. Text without two numbers is refused.
TEST(VersionsFile, AcceptsOnlyAMatchingDistributionAndBuild) {
    struct Row {
        const char* text;
        int rejected;
    } rows[] = {
        {"18 5136\n", 0}, {"19 1\n", 0}, {"18 5137\n", 1}, {"17 1\n", 1}, {"", 1}, {"18\n", 1}, {"x y\n", 1},
    };
    for (const Row& r : rows) {
        FILE* f = std::tmpfile();
        std::fputs(r.text, f);
        // The check reads from the current position, which after fputs is the end of the file.
        std::rewind(f);
        EXPECT_EQ(check_versions_file(f), r.rejected) << r.text;
        std::fclose(f);
    }
}

// Three results are told apart: 0 for a null name or a folder without the versions file, -1 for a
// file whose contents are refused, and 1 for a home that is accepted and stored in home_dir and
// resource_dir.
TEST(VersionsFile, TryHomeNeedsTheBuildsOwnFile) {
    TempFolder h;
    EXPECT_EQ(try_home(nullptr), 0);
    EXPECT_EQ(try_home(h.path.c_str()), 0);
    mkdir((h.path + "/resource").c_str(), 0755);
    std::string saved = home_dir;
    h.file("resource/QXversions-5136.txt", "17 5136\n");
    EXPECT_EQ(try_home(h.path.c_str()), -1);
    h.file("resource/QXversions-5136.txt", "18 5136\n");
    EXPECT_EQ(try_home(h.path.c_str()), 1);
    EXPECT_EQ(home_dir, h.path);
    EXPECT_EQ(resource_dir, h.path + "/resource");
    home_dir = saved;
    resource_dir = saved + "/resource";
}

TEST(TemporaryFiles, NamesLiveInAPrivateFolderAndAreCreatedExclusively) {
    std::string a = make_temp_file_name();
    std::string b = make_temp_file_name();
    EXPECT_NE(a, b);
    const std::string& folder = scratch_directory();
    ASSERT_FALSE(folder.empty());
    // The 3 counts the characters of "/QX", so the comparison covers the folder and the start of
    // the file name.
    EXPECT_EQ(a.compare(0, folder.size() + 3, folder + "/QX"), 0) << a;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // lstat does not follow links, so a symbolic link in place of the file would fail the
    // regular-file test. The file exists as soon as its name is returned.
    ASSERT_EQ(lstat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
    remove_temporary_files((folder + "/QX").c_str());
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    EXPECT_NE(access(b.c_str(), F_OK), 0);
    // folder is a reference to a string that the removal may change, so the path is copied first.
    std::string kept = folder;
    remove_scratch_directory();
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
}

TEST(TemporaryFiles, RemovalTakesOnlyFilesWithThePrefixAndNeverRunsAShell) {
    TempFolder t;
    t.file("QXone", "1");
    t.file("QXtwo", "2");
    t.file("other", "3");
    // Matches the prefix but is a folder, so it must survive the removal.
    mkdir((t.path + "/QXfolder").c_str(), 0700);
    // A prefix full of shell syntax is only a file-name prefix.
    t.file("x; touch pwned", "4");
    remove_temporary_files((t.path + "/QX").c_str());
    EXPECT_NE(access((t.path + "/QXone").c_str(), F_OK), 0);
    EXPECT_NE(access((t.path + "/QXtwo").c_str(), F_OK), 0);
    EXPECT_EQ(access((t.path + "/other").c_str(), F_OK), 0);
    EXPECT_EQ(access((t.path + "/QXfolder").c_str(), F_OK), 0);
    remove_temporary_files((t.path + "/x; touch").c_str());
    EXPECT_NE(access((t.path + "/x; touch pwned").c_str(), F_OK), 0);
    // The relative name looks in the working folder, where a touch run by a shell would have left
    // the file.
    EXPECT_NE(access("pwned", F_OK), 0);
}

// The same kind of call removes matching files in the test above, so the surviving file is due to
// secure mode. TempFolder's own clean-up goes through std::filesystem and is not affected by the
// flag.
TEST(TemporaryFiles, SecureModeRemovesNothing) {
    TempFolder t;
    t.file("QXkeep", "1");
    CaptureOutput capture;
    secure_mode = 1;
    remove_temporary_files((t.path + "/QX").c_str());
    secure_mode = 0;
    EXPECT_EQ(access((t.path + "/QXkeep").c_str(), F_OK), 0);
    EXPECT_NE(captured_output.find("secure mode"), std::string::npos);
}
