// The txt command (ui/text/txt_command.cpp): scripts' and other modules' way to the text objects.
#pragma once

void register_txt_commands();
