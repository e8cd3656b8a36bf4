// The celtic command and its synonyms celt, kelt, keltic, keltik.
#pragma once

void register_celtic_command();
