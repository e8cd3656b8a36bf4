// The sweep of private homes left by crashed test processes: the homes of processes that are gone
// go, with all they hold; a running process's home, other names, files and links stay, and what a
// link points to is never reached.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/private_home.h"
#include "tests/scratch_folder.h"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void write_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("x\n", f);
    std::fclose(f);
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

TEST(PrivateHome, SweepTakesOnlyTheHomesOfProcessesThatAreGone) {
    std::string base_template_pattern = scratch_base() + "/qx-sweep-XXXXXX";
    char* base_template = &base_template_pattern[0];
    ASSERT_NE(mkdtemp(base_template), nullptr);
    const std::string base = base_template;
    // A process that has exited: its pid is free.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), alive = std::to_string(getpid());

    const std::string crashed = base + "/qx-home-" + gone + "-aaaaaa";
    ASSERT_EQ(mkdir(crashed.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((crashed + "/.config").c_str(), 0700), 0);
    write_file(crashed + "/.config/pref.qxs");
    const std::string running = base + "/qx-home-" + alive + "-bbbbbb";
    ASSERT_EQ(mkdir(running.c_str(), 0700), 0);
    // Not homes: an older name without a pid, a plain file, and a link to a folder of the user's.
    const std::string unnamed = base + "/qx-home-cccccc", file = base + "/qx-home-" + gone + "-file";
    ASSERT_EQ(mkdir(unnamed.c_str(), 0700), 0);
    write_file(file);
    const std::string kept = base + "/kept", link = base + "/qx-home-" + gone + "-link";
    ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
    write_file(kept + "/precious");
    ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);

    EXPECT_EQ(sweep_stale_private_homes(base.c_str()), 1);
    EXPECT_FALSE(exists(crashed));
    EXPECT_TRUE(exists(running));
    EXPECT_TRUE(exists(unnamed));
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(link));
    EXPECT_TRUE(exists(kept + "/precious"));
    EXPECT_EQ(sweep_stale_private_homes((base + "/missing").c_str()), 0);

    nftw(base.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// This process's own home is named for it, so the sweep of the next process can tell it apart.
TEST(PrivateHome, OwnHomeCarriesThePid) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home).find("/qx-home-" + std::to_string(getpid()) + "-"), std::string::npos) << home;
}

}  // namespace
