// The command memo.
#include "core/memo.h"

#include "core/output.h"

void memo_recall(const char* word) { report_formatted_string("!no memo matches `%s'", word + 1); }
