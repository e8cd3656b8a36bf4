// The braid command's options that persist between commands (quality, closing).
#pragma once

// The options as at start (the reset's and the braid page's reset button).
void reset_braid_options();
