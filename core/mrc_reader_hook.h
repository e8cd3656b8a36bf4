// The runtime's way to read an MRC volume (the test command's MRC word): the one reader lives
// in a layer above this one and is installed at start-up.
#pragma once

struct MrcReaderHook {
    int (*read)(const char* name, int* nx, int* ny, int* nz) = nullptr;  // 1 when header and data were read
};
extern MrcReaderHook mrc_reader_hook;

// Reads the file through the installed reader; 0 with a message when there is none.
int read_mrc_volume(const char* name, int* nx, int* ny, int* nz);
