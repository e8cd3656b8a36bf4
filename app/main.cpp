// The program's entry point: the hooks are wired first, then start-up (startup.cpp) runs.
#include "app/wiring.h"
#include "core/startup.h"

int main(int argc, char** argv) {
    wire_all_hooks();
    return start_program(argc, argv);
}
