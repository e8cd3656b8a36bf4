// The one place that calls every module's command registration.
#include "core/command.h"
#include "core/parameters.h"

void register_registry_commands();
void register_dispatch_statistics_commands();
void register_exit_commands();
void register_graphics_commands();

void register_all_commands() {
    register_registry_commands();
    register_parameter_commands();
    register_exit_commands();
    register_graphics_commands();
    // Last, the dispatcher's own statistics commands.
    register_dispatch_statistics_commands();
}
