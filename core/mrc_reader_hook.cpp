// Holds the installed MRC reader for the runtime's callers.
#include "core/mrc_reader_hook.h"

#include "core/output.h"

MrcReaderHook mrc_reader_hook;

int read_mrc_volume(const char* name, int* nx, int* ny, int* nz) {
    if (!mrc_reader_hook.read) {
        report_message("!reading MRC volumes is not available");
        return 0;
    }
    return mrc_reader_hook.read(name, nx, ny, nz);
}
