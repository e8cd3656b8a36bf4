// The program's start, which main() calls: the hooks' wiring, the fixed initialisation order of
// every module and the command loop.
#pragma once

// The process entry: runs the start-up, then the command loop, and leaves through exit_program.
int start_program(int argc, char** argv);
