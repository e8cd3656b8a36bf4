// What a plug-in library and the program share: the entries a library exports (C linkage) and the
// record by which the update plug-in sees the bead positions. Plain C, so libraries need no more.
#ifndef QX_PLUGIN_API_H
#define QX_PLUGIN_API_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Passed by address to update, copy and paste: the bead count and three doubles per bead.
typedef struct PluginKnotRecord {
    int32_t unused;       // always 0
    int32_t bead_count;
    double* positions;
} PluginKnotRecord;

typedef void (*PluginSetCallback)(const char* name);
typedef void* (*PluginLookup)(const char* name);

// A named plug-in: init(0, "hello from Quixoran", set_callback, lookup); init names its callback
// with set_callback, and the callback takes the text of `plugin call NAME TEXT`.
typedef void (*PluginInit)(int zero, const char* greeting, PluginSetCallback set_callback, PluginLookup lookup);
typedef void (*PluginCallback)(const char* text);
// The update plug-in's three entries.
typedef void (*PluginKnotEntry)(PluginKnotRecord* record);
// The hedgehog generator: writes n points (three doubles each); non-zero on success.
typedef int (*PluginGenerator)(int n, double* positions, double (*rand_uniform)(void));

// The functions lookup offers, by name.
typedef int (*PluginRandInteger)(int lo, int hi);
typedef double (*PluginRandUniform)(void);
typedef double* (*PluginVectorOut)(double out[3]);
typedef double* (*PluginMultVector)(double out[3], double v[3], double s);
typedef double* (*PluginAddVector)(double out[3], double a[3], double b[3]);
typedef double* (*PluginStartComponent)(int n);
typedef int (*PluginFinishComponent)(void);
typedef int (*PluginSendCommand)(const char* line);

#ifdef __cplusplus
}
#endif
#endif
