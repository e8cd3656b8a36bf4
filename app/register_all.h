// The one routine that registers the commands of every layer, in the order start-up runs them.
#pragma once

void register_all_commands();
