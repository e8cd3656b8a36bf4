// The allocation count of a program linked with counting_allocator.cpp, whose operator new (the
// whole program's) counts every call: the checks that a path makes no heap allocation read it
// before and after the path.
#pragma once

long allocations_so_far();
