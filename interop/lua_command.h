// The lua command (interop/lua_command.cpp): runs chunks, files and the line mode in the default machine.
#pragma once

void register_lua_command();
