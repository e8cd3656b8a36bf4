/* The update plug-in: update doubles every coordinate and counts its calls in "update_calls.txt";
   paste keeps the positions it is given, copy gives them back shifted by 10 in z. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "interop/plugin_api.h"

static double* kept;
static int kept_count;

__attribute__((destructor)) static void release_kept(void) { free(kept); }

void update(PluginKnotRecord* r) {
    for (int i = 0; i < 3 * r->bead_count; i++) r->positions[i] *= 2.0;
    FILE* f = fopen("update_calls.txt", "a");
    if (f) {
        fprintf(f, "update %d\n", r->bead_count);
        fclose(f);
    }
}

void paste(PluginKnotRecord* r) {
    free(kept);
    kept_count = r->bead_count;
    kept = malloc(sizeof(double) * 3 * (kept_count + 1));
    memcpy(kept, r->positions, sizeof(double) * 3 * kept_count);
}

void copy(PluginKnotRecord* r) {
    for (int i = 0; i < r->bead_count && i < kept_count; i++) {
        r->positions[3 * i] = kept[3 * i];
        r->positions[3 * i + 1] = kept[3 * i + 1];
        r->positions[3 * i + 2] = kept[3 * i + 2] + 10.0;
    }
}
