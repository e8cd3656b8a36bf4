// The program's entry point; start-up (which wires the hooks first) lives in startup.cpp.
#include "app/startup.h"

int main(int argc, char** argv) {
    return start_program(argc, argv);
}
