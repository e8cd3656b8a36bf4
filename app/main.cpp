// The program's entry point: the hooks are wired before anything else runs; start-up lives in
// startup.cpp.
#include "app/startup.h"
#include "app/wiring.h"

int main(int argc, char** argv) {
    wire_all_hooks();
    return start_program(argc, argv);
}
