// The preferences folder: private, escaped for file names, and the GUI preferences written into it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

// Turns a blank, a hash and a percent sign into #20, #23 and #25, and fills a preferences folder
// under a scratch home. The hash is escaped too, so one in a name cannot be taken for the start of
// an escape. The second test records guipref commands, writes them out and reads the file back;
// HOME, preferences_dir and secure_mode are process-wide, so it puts them back at its end.
TEST(Preferences, EscapedNamesWriteBlankPercentAndHashAsHex) {
    EXPECT_EQ(escape_file_name("/home/a b/#x%y"), "/home/a#20b/#23x#25y");
    EXPECT_EQ(escape_file_name("plain"), "plain");
}

TEST(Preferences, FolderIsPrivateAndGuiPreferencesAreWrittenIntoIt) {
    if (!command_exists("guipref")) register_all_commands();
    std::string templ_pattern = scratch_base() + "/qxprefs-XXXXXX";
    char* templ = &templ_pattern[0];
    std::string home = mkdtemp(templ);
    const char* old_home = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer getenv returned.
    std::string saved_home = old_home ? old_home : "";
    setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(open_preferences_folder(), 1);
    EXPECT_EQ(open_preferences_folder(), 1);  // already there
    struct stat st;
    ASSERT_EQ(stat((home + "/.Quixoran").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string saved_dir = preferences_dir;
    preferences_dir = home + "/.Quixoran";
    execute_command_line("guipref zoo 3");
    execute_command_line("guipref edit 4 5");
    execute_command_line("guipref WWW");
    write_gui_preferences();
    std::string path = preferences_dir + "/guipref.qxs";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256];
    std::string text;
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    EXPECT_EQ(text, "guipref zoo 3\nguipref edit 4 5\nguipref WWW\n");
    // In secure mode nothing in the folder changes.
    std::remove(path.c_str());
    // The file was removed just before, so its absence below shows that the call wrote nothing.
    secure_mode = 1;
    {
        CaptureOutput quiet;
        write_gui_preferences();
    }
    secure_mode = 0;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    preferences_dir = saved_dir;
    std::filesystem::remove_all(home);
    if (old_home)
        setenv("HOME", saved_home.c_str(), 1);
    else
        unsetenv("HOME");
}
