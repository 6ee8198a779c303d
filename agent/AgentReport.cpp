/*
 * Builds a self-contained HTML report from an agent home's monitoring and event logs. ReportData
 * reads each log once, line by line. From monitoring rows it keeps one plot series per monitor and
 * the latest non-zero and alert rows, and from the event log it keeps the latest lines. Page then
 * renders an SVG plot for each series that has values, followed by two tables. WriteAgentReport
 * runs these three steps in order and writes the page over the output file.
 */
#include "agent/AgentReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "agent/AgentConfiguration.h"
#include "agent/AgentHome.h"
#include "agent/AgentStatus.h"
#include "agent/LogLineReader.h"
#include "agent/PlotSeries.h"

namespace kw::agent {
namespace {

// Each table keeps only this many of its newest rows, and Keep drops the oldest past it.
constexpr size_t kLastRows = 50;
constexpr size_t kLongestShownText = 2000;
// Series hands out no new series once this many monitors have one, so rows of later monitors still
// count as changes but are not plotted.
constexpr size_t kMostSeries = 64;
// Drawn as a dashed line on the aggregation plot, whose top is raised to at least 1.5 times this
// (0.045).
constexpr double kCommunityThreshold = 0.03;
const char kAggregation[] = "Aggregation";
const char kSeparator[] = " * ";

struct MonitoringRow {
  std::string from, strength, body;
};

// Splits "From|OriginalStrength|ResidualStrength|Body|Description|Vector";
// the body may hold "|" itself, so the last two fields are taken from the end.
bool SplitRow(const std::string& text, MonitoringRow* row) {
  // The row needs at least five separators, and the text before the first one must not be empty.
  // For "CPU|1|2|a|b|d|v", from is "CPU", strength is "2" (the third field) and body is "a|b".
  const size_t first = text.find('|');
  if (first == std::string::npos) return false;
  const size_t second = text.find('|', first + 1);
  if (second == std::string::npos) return false;
  const size_t third = text.find('|', second + 1);
  const size_t last = text.rfind('|');
  if (third == std::string::npos || last <= third) return false;
  const size_t beforeLast = text.rfind('|', last - 1);
  if (beforeLast <= third) return false;
  row->from = text.substr(0, first);
  row->strength = text.substr(second + 1, third - second - 1);
  row->body = text.substr(third + 1, beforeLast - third - 1);
  return !row->from.empty();
}

// The whole text must be a finite number, so "2x", "nan" and "inf" are refused.
bool ReadNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*value);
}

// The number a reading item starts with ("57:currently stable" gives 57).
bool LeadingNumber(const std::string& item, double* value) {
  if (item.empty()) return false;
  // Unlike ReadNumber, only a prefix has to parse, and the rest of the item is ignored.
  char* end = nullptr;
  *value = std::strtod(item.c_str(), &end);
  return end != item.c_str() && std::isfinite(*value);
}

// Counts the items joined by " * ": "a * b * c" gives 3 and an empty body gives 0. The search
// resumes 3 characters on, the separator's length.
int64_t CountItems(const std::string& body) {
  if (body.empty()) return 0;
  int64_t count = 1;
  for (size_t at = body.find(kSeparator); at != std::string::npos;
       at = body.find(kSeparator, at + 3)) {
    ++count;
  }
  return count;
}

std::string Shortened(const std::string& text) {
  if (text.size() <= kLongestShownText) return text;
  return text.substr(0, kLongestShownText) + "...";
}

bool IsReading(const std::string& monitor) {
  return monitor == "Memory Utilization" || monitor == "Network Transmission Rate";
}

struct ShownRow {
  int64_t time;
  std::string from, strength, text;
};

// Everything the page shows, gathered in one pass over each log.
class ReportData {
 public:
  // A log that cannot be opened adds nothing and counts no unread lines.
  void ReadMonitoringLog(const std::string& path) {
    LogLineReader reader;
    if (!reader.Open(path)) return;
    std::string line;
    bool tooLong;
    while (reader.Next(&line, &tooLong)) {
      if (tooLong || !TakeMonitoringLine(line)) ++unreadMonitoring_;
    }
  }

  void ReadEventLog(const std::string& path) {
    LogLineReader reader;
    if (!reader.Open(path)) return;
    std::string line;
    bool tooLong;
    LogLine parsed;
    while (reader.Next(&line, &tooLong)) {
      if (tooLong || !ParseLogLine(line, &parsed)) {
        ++unreadEvents_;
        continue;
      }
      Keep(&events_, {parsed.time, "", "", Shortened(parsed.text)});
    }
  }

  std::string Page(const std::string& home) const;

 private:
  // The alert check comes before the number is read, because the alert strength is not numeric.
  bool TakeMonitoringLine(const std::string& line) {
    LogLine parsed;
    MonitoringRow row;
    if (!ParseLogLine(line, &parsed) || !SplitRow(parsed.text, &row)) return false;
    // The alert kind is the one-character text of code 1.
    if (row.strength == "\x01") {
      Keep(&changes_, {parsed.time, row.from, "alert", Shortened(row.body)});
      return true;
    }
    double strength;
    if (!ReadNumber(row.strength, &strength)) return false;
    // The refresh row resets every monitor's running count, though its series keeps the points it
    // already has.
    if (row.from == "System" && row.body == "Begin Session Refresh.") {
      counts_.clear();  // a new session: every monitor baselines again
      return true;
    }
    // The aggregation series plots the strength itself, not an item count.
    if (row.from == kAggregation) {
      if (PlotSeries* series = Series(row.from)) series->Add(parsed.time, strength);
      return true;
    }
    TakeObservation(parsed.time, row, strength);
    return true;
  }

  void TakeObservation(int64_t time, const MonitoringRow& row, double strength) {
    // Called before the baseline checks, so a monitor takes a series slot from its first row, even
    // a baseline marker.
    PlotSeries* series = Series(row.from);
    if (row.body == "** Start baseline **") {
      counts_[row.from] = 0;
      return;
    }
    // Only counting monitors plot the item count reached over the baseline. A monitor with no
    // Start marker reads as 0 here, since operator[] adds it.
    if (row.body == "** End baseline **") {
      if (series != nullptr && !IsReading(row.from)) series->Add(time, double(counts_[row.from]));
      return;
    }
    if (strength != 0) Keep(&changes_, {time, row.from, row.strength, Shortened(row.body)});
    if (series == nullptr) return;
    if (IsReading(row.from)) {
      // A reading monitor plots the leading number of each item of a positive row. For example,
      // "57:x * 12:y" adds 57 and 12 at the same time.
      if (strength <= 0) return;
      size_t start = 0;
      for (;;) {
        const size_t end = row.body.find(kSeparator, start);
        double value;
        if (LeadingNumber(row.body.substr(start, end - start), &value)) series->Add(time, value);
        if (end == std::string::npos) break;
        start = end + 3;
      }
      return;
    }
    int64_t& count = counts_[row.from];
    // A running item count: with 5 so far, a positive row "a * b" makes it 7 and a negative one
    // makes it 3.
    count += strength > 0 ? CountItems(row.body) : strength < 0 ? -CountItems(row.body) : 0;
    series->Add(time, double(count));
  }

  PlotSeries* Series(const std::string& name) {
    auto found = series_.find(name);
    if (found != series_.end()) return found->second.get();
    // Past the limit, null is returned and callers skip the plotting.
    if (series_.size() >= kMostSeries) return nullptr;
    order_.push_back(name);
    return (series_[name] = std::make_unique<PlotSeries>()).get();
  }

  static void Keep(std::deque<ShownRow>* rows, ShownRow row) {
    rows->push_back(std::move(row));
    if (rows->size() > kLastRows) rows->pop_front();
  }

  std::vector<std::string> PlotOrder() const;
  std::string Plot(const std::string& name, const PlotSeries& series) const;
  static std::string Table(const char* title, const std::deque<ShownRow>& rows, bool changes);

  std::map<std::string, std::unique_ptr<PlotSeries>> series_;
  std::vector<std::string> order_;
  std::map<std::string, int64_t> counts_;
  std::deque<ShownRow> changes_, events_;
  uint64_t unreadMonitoring_ = 0, unreadEvents_ = 0;
};

std::vector<std::string> ReportData::PlotOrder() const {
  // The leaf labels come first, then the aggregation, then any other logged monitor in the order
  // first seen.
  std::vector<std::string> order = LeafLabels();
  order.push_back(kAggregation);
  for (const std::string& name : order_) {
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  return order;
}

std::string Coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string ReportData::Plot(const std::string& name, const PlotSeries& series) const {
  constexpr double kWidth = 760, kHeight = 180, kLeft = 70, kTop = 10, kBottom = 30;
  const std::vector<PlotPoint> points = series.Points();
  const bool residual = name == kAggregation;
  // Page plots only series whose Count is above 0.
  double low = points.front().value, high = points.front().value;
  int64_t start = points.front().time, end = points.front().time;
  for (const PlotPoint& point : points) {
    low = std::min(low, point.value);
    high = std::max(high, point.value);
    start = std::min(start, point.time);
    end = std::max(end, point.time);
  }
  if (residual) {
    low = std::min(low, 0.0);
    high = std::max(high, kCommunityThreshold * 1.5);
  }
  // For a flat series this gives the y scale a span of 1 instead of dividing by zero, and a single
  // time gets span 1 for the same reason.
  if (high == low) high = low + 1;
  const double span = end > start ? double(end - start) : 1.0;
  auto x = [&](int64_t time) { return kLeft + (double(time - start) / span) * (kWidth - kLeft - 10); };
  // Maps high to the frame's top (y 10) and low to its bottom (y 150). On a residual plot from 0
  // to 0.045, the threshold 0.03 lands at 10 + (0.015 / 0.045) * 140, or about 56.7.
  auto y = [&](double value) { return kTop + (high - value) / (high - low) * (kHeight - kTop - kBottom); };
  std::string svg;
  svg += "<section><h2>" + EscapeHtml(name) + (residual ? " (residual)" : "") + "</h2>\n";
  svg += "<svg class=\"plot\" data-monitor=\"" + EscapeHtml(name) +
         "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"760\" height=\"180\" viewBox=\"0 0 760 180\">\n";
  svg += "<rect x=\"" + Coordinate(kLeft) + "\" y=\"" + Coordinate(kTop) + "\" width=\"" +
         Coordinate(kWidth - kLeft - 10) + "\" height=\"" + Coordinate(kHeight - kTop - kBottom) +
         "\" class=\"frame\"/>\n";
  svg += "<text x=\"2\" y=\"" + Coordinate(kTop + 10) + "\">" + ShortNumber(high) + "</text>\n";
  svg += "<text x=\"2\" y=\"" + Coordinate(kHeight - kBottom) + "\">" + ShortNumber(low) + "</text>\n";
  svg += "<text x=\"" + Coordinate(kLeft) + "\" y=\"" + Coordinate(kHeight - 8) + "\">" +
         FormatUtc(start) + "</text>\n";
  svg += "<text x=\"" + Coordinate(kWidth - 10) + "\" y=\"" + Coordinate(kHeight - 8) +
         "\" text-anchor=\"end\">" + FormatUtc(end) + "</text>\n";
  if (residual) {
    const std::string level = Coordinate(y(kCommunityThreshold));
    svg += "<line class=\"threshold\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" + level + "\" x2=\"" +
           Coordinate(kWidth - 10) + "\" y2=\"" + level + "\"/>\n";
  }
  svg += "<polyline class=\"series\" points=\"";
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) svg += ' ';
    svg += Coordinate(x(points[i].time)) + "," + Coordinate(y(points[i].value));
  }
  // Count may exceed the points drawn, so both are shown.
  svg += "\"/>\n</svg>\n<p class=\"note\">" + std::to_string(series.Count()) + " values, " +
         std::to_string(points.size()) + " drawn.</p></section>\n";
  return svg;
}

std::string ReportData::Table(const char* title, const std::deque<ShownRow>& rows, bool changes) {
  std::string html = std::string("<section><h2>") + title + "</h2>\n<table>\n<tr><th>Time</th>";
  html += changes ? "<th>Monitor</th><th>Strength</th><th>Items</th></tr>\n" : "<th>Line</th></tr>\n";
  // Rows are written newest first, the reverse of the order they were kept in.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    html += "<tr><td>" + FormatUtc(row->time) + "</td>";
    if (changes) html += "<td>" + EscapeHtml(row->from) + "</td><td>" + EscapeHtml(row->strength) + "</td>";
    html += "<td>" + EscapeHtml(row->text) + "</td></tr>\n";
  }
  return html + "</table></section>\n";
}

std::string ReportData::Page(const std::string& home) const {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  // The policy permits nothing but inline styles, so the page loads no resource and runs no
  // script.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>Kestrelward agent report</title>\n<style>\n"
      "body{font-family:sans-serif;margin:1em 2em;color:#222}\n"
      "svg.plot{background:#fafafa;display:block}\n"
      "svg.plot .frame{fill:none;stroke:#bbb}\n"
      "svg.plot .series{fill:none;stroke:#1565c0;stroke-width:1.5}\n"
      "svg.plot .threshold{stroke:#c62828;stroke-dasharray:4 3}\n"
      "svg.plot text{font-size:11px;fill:#555}\n"
      "table{border-collapse:collapse;font-size:12px}\n"
      "td,th{border:1px solid #ddd;padding:2px 6px;text-align:left;vertical-align:top;"
      "word-break:break-all}\n"
      ".note{font-size:11px;color:#777}\n</style>\n</head>\n<body>\n"
      "<h1>Kestrelward agent report</h1>\n";
  html += "<p>Home " + EscapeHtml(home) + ", made " + FormatUtc(now) + ".</p>\n";
  html += "<p>Lines that could not be read: " + std::to_string(unreadMonitoring_) +
          " in the monitoring log, " + std::to_string(unreadEvents_) + " in the event log.</p>\n";
  // A series with no values, such as one made only by a baseline Start row, gets no plot.
  for (const std::string& name : PlotOrder()) {
    auto found = series_.find(name);
    if (found != series_.end() && found->second->Count() > 0) html += Plot(name, *found->second);
  }
  html += Table("Last changes", changes_, true);
  html += Table("Last event-log lines", events_, false);
  return html + "</body>\n</html>\n";
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string html;
  html.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // These five characters are replaced by entities, so the text is safe inside both element
    // content and quoted attributes.
    switch (c) {
      case '<': html += "&lt;"; continue;
      case '>': html += "&gt;"; continue;
      case '&': html += "&amp;"; continue;
      case '"': html += "&quot;"; continue;
      case '\'': html += "&#39;"; continue;
      default: break;
    }
    // A control byte is shown as the literal text "\x" and two hex digits, so a tab becomes
    // "\x09".
    if (byte < 0x20 || byte == 0x7F) {
      html += "\\x";
      html += kHex[byte >> 4];
      html += kHex[byte & 15];
    } else if (byte >= 0x80) {
      html += static_cast<char>(0xC0 | (byte >> 6));
      html += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      html += c;
    }
  }
  return html;
}

std::string WriteAgentReport(const std::string& home, const std::string& outPath) {
  ReportData data;
  data.ReadMonitoringLog(HomeFile(home, kMonitoringLogName));
  data.ReadEventLog(HomeFile(home, kEventLogName));
  // The monitoring log is read before the event log, and the page is built only after both have
  // been read. The result of ReplaceFileContent is passed back as it is.
  return ReplaceFileContent(outPath, data.Page(home));
}

}  // namespace kw::agent
