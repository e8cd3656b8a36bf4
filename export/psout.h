// What the rest of the program asks of the PostScript writer.
#pragma once

// Sets the PostScript output defaults (start-up and reset).
void init_psout_options();
