// The export formats' shared state: the file being written; the twist fix before a surface export
// is off (its switch does not exist yet).
#include "export/export_services.h"

FILE* ps_file = nullptr;
void fix_twist_for_export(int) {}
