// Home folder, search paths, files and script reading.
#pragma once
#include <cstdio>
#include <string>

extern std::string resource_dir;

// Locates the home folder (QUIXORAN_HOME, else the folder beside the executable, else the source
// tree's home/), checks the versions file, builds the search lists. Returns 1, or 0 when no
// acceptable home folder exists (start-up then ends with status 1).
int find_Quixoran_home();
// Runs the start-up scripts ("quixoranrc.qxs" files, preferences).
void read_startup_scripts(const char* home);
