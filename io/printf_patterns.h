// Checks user-settable printf patterns (coordinate formats, file-name patterns) before any of them
// reaches a printf: exactly one conversion of the expected kind, nothing that reads or writes
// memory it should not ("%n", "%s", "*" widths, several conversions).
#pragma once

enum class PatternKind { Integer, Real };

// True when the pattern holds exactly one conversion of the kind ("%d"-like for Integer,
// "%f"/"%g"/"%e"-like for Real), with optional flags, width and precision, and any number of "%%".
bool printf_pattern_is_safe(const char* pattern, PatternKind kind);
