// Start-up: registration, options, home folder, start-up scripts, then the command loop.
#pragma once

int quixoran_main(int argc, char** argv);
