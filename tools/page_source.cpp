/*
 * Joins a diagnostic's fields into one line, such as "a.src:3:7: warning: text".
 */
#include "tools/page_source.h"

std::string formatDiagnostic(const Diagnostic& d) {
    return d.file + ":" + std::to_string(d.where.line) + ":" + std::to_string(d.where.column) +
           (d.severity == Severity::Error ? ": error: " : ": warning: ") + d.message;
}
