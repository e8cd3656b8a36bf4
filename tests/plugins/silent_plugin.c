/* A named plug-in whose init names no callback, and one that names a function it lacks. */
#include "interop/plugin_api.h"

void init(int zero, const char* greeting, PluginSetCallback set_callback, PluginLookup lookup) {
    (void)zero;
    (void)greeting;
    (void)lookup;
#ifdef NAME_MISSING
    set_callback("missing_callback");
#else
    (void)set_callback;
#endif
}
