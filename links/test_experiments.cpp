// The test command's stateful experiments (being written).
#include "links/test_experiments.h"

#include "core/output.h"

void run_test_experiment(const char* keyword, int, char**) {
    report_format("!test %s is not built yet", keyword);
}
