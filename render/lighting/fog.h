// GL depth fog (its command takes the defaults on first use) and `ar`, which opens the web page
// held in a setting through `www`.
#pragma once
#include <string>

// The next fog command takes the defaults again (colour = the clear colour, linear, 7 to 10, 0.2).
void forget_fog_settings();
// The address `ar` opens: the program's own documentation page in the home folder unless set.
std::string ar_web_address();
void set_ar_web_address(const std::string& address);
void register_fog_commands();
