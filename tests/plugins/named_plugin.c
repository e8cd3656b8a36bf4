/* A named plug-in: its callback runs the text as a command line through send_command, or with
   "ring N" builds a closed ring of N beads through start_component and finish_component. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "interop/plugin_api.h"

static PluginSendCommand send_command;
static PluginStartComponent start_component;
static PluginFinishComponent finish_component;

void named_callback(const char* text) {
    int n;
    if (sscanf(text, "ring %d", &n) == 1) {
        double* p = start_component(n);
        if (!p) {
            send_command("echo ring refused");
            return;
        }
        for (int i = 0; i < n; i++) {
            p[3 * i] = 4.0 * cos(6.283185307179586 * i / n);
            p[3 * i + 1] = 4.0 * sin(6.283185307179586 * i / n);
            p[3 * i + 2] = 0.0;
        }
        finish_component();
        return;
    }
    send_command(text);
}

void init(int zero, const char* greeting, PluginSetCallback set_callback, PluginLookup lookup) {
    (void)zero;
    if (strcmp(greeting, "hello from Quixoran") != 0) return;
    send_command = (PluginSendCommand)lookup("send_command");
    start_component = (PluginStartComponent)lookup("start_component");
    finish_component = (PluginFinishComponent)lookup("finish_component");
    lookup("no_such_function");
    set_callback("named_callback");
}
