#pragma once

// The `report` command: one self-contained HTML page made from the home's
// monitoring and event logs, read as streams in bounded memory. Per monitor
// an inline SVG plot of its value over time, the residual plot with the
// community threshold, the last changes and event-log lines, and the count
// of lines that could not be read. The page holds no script and loads
// nothing: a Content-Security-Policy meta forbids it.

#include <string>

namespace kw::agent {

// Writes the report of the logs in home to outPath (replaced atomically).
// Returns empty or the failure's text.
std::string WriteAgentReport(const std::string& home, const std::string& outPath);

// Text for HTML content and attribute values: <, >, &, quotes escaped, bytes
// above 0x7F read as Latin-1 and written in UTF-8, control characters as
// the text \xNN.
std::string EscapeHtml(const std::string& text);

}  // namespace kw::agent
