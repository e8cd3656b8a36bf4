// The command memo: remembered command lines recalled by a word beginning with "!".
#pragma once

void memo_recall(const char* word);
