/*
 * Writes and reads the status file as text. FormatAgentStatus emits a header line, then pid,
 * start, updated, version, residual, notwatched and monitor records, each a tab-separated line
 * with its text fields escaped. ParseAgentStatus reverses this through SplitTabs and UnescapeField
 * and rejects the whole text on any unknown kind or malformed field. ResidualHistory keeps the
 * aggregation residuals summed up for the runner. RunStatusCommand reads the file back and prints
 * a monitor table, the residual summary with sparkline and trend, and the gaps, passing every
 * printed string through EscapeControls.
 */
#include "agent/AgentStatus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "agent/AgentHome.h"
#include "agent/ExitCode.h"

namespace kw::agent {
namespace {

// Must be the exact first line; ParseAgentStatus rejects any text whose first line differs.
const char kHeader[] = "kestrelward-agent-status 1";

// A raw tab or newline in a field can never split or end a record. Backslash is doubled so
// UnescapeField can tell escapes from text.
std::string EscapeField(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// An unknown escape yields the character after the backslash, so "\\\\" gives one backslash; a
// lone trailing backslash is kept as is.
std::string UnescapeField(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return plain;
}

// Splits on raw tabs before unescaping, so escaped tabs stay inside their field. An empty line
// gives one empty field, and "a\tb\t" gives three, the last empty. At the last field tab is npos,
// so the count reaches past the end and substr takes the rest.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(UnescapeField(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// %.17g reads back as the same double; 0.1 is written as 0.10000000000000001.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A short number for tables.
std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The whole text must be consumed, so "12x" and "" fail while "12" succeeds.
bool ToInteger(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0';
}

bool ToDouble(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

std::string JoinNumbers(const std::vector<double>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += Number(values[i]);
  }
  return text;
}

bool ParseNumbers(const std::string& text, std::vector<double>* values) {
  values->clear();
  if (text.empty()) return true;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    double value;
    if (!ToDouble(item, &value)) return false;
    values->push_back(value);
  }
  return true;
}

std::optional<MonitorState> StateFromName(const std::string& name) {
  for (MonitorState state : {MonitorState::kBaselining, MonitorState::kBaselined,
                             MonitorState::kFailed, MonitorState::kStopped}) {
    if (name == MonitorStateName(state)) return state;
  }
  return std::nullopt;
}

// Field order: kind, name, lastCycleEnd, cycles, state, failure, itemsNow, itemsBaseline, value,
// residuals, matching FormatAgentStatus.
bool ParseMonitor(const std::vector<std::string>& fields, MonitorRecord* monitor) {
  if (fields.size() != 10) return false;
  int64_t cycles;
  auto state = StateFromName(fields[4]);
  if (!state) return false;
  monitor->name = fields[1];
  monitor->state = *state;
  monitor->failure = fields[5];
  monitor->value = fields[8];
  if (!ToInteger(fields[2], &monitor->lastCycleEnd) || !ToInteger(fields[3], &cycles) ||
      !ToInteger(fields[6], &monitor->itemsNow) || !ToInteger(fields[7], &monitor->itemsBaseline)) {
    return false;
  }
  monitor->cycles = static_cast<uint64_t>(cycles);
  return ParseNumbers(fields[9], &monitor->residuals);
}

bool ParseResidual(const std::vector<std::string>& fields, ResidualSummary* summary) {
  // Fields: kind, count, last, recentMean, recentMaximum, mean, maximum.
  if (fields.size() != 7) return false;
  int64_t count;
  if (!ToInteger(fields[1], &count)) return false;
  summary->count = static_cast<uint64_t>(count);
  return ToDouble(fields[2], &summary->last) && ToDouble(fields[3], &summary->recentMean) &&
         ToDouble(fields[4], &summary->recentMaximum) && ToDouble(fields[5], &summary->mean) &&
         ToDouble(fields[6], &summary->maximum);
}

// At least one space always follows, so wide text stays apart from the next column; Pad("State",
// 12) adds seven spaces.
std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string ReadWholeFile(const std::string& path, bool* found) {
  std::ifstream file(path, std::ios::binary);
  *found = static_cast<bool>(file);
  std::ostringstream text;
  if (*found) text << file.rdbuf();
  return text.str();
}

void PrintMonitors(const AgentStatusRecord& record, std::string* out) {
  *out += Pad("Monitor", 28) + Pad("State", 12) + Pad("Cycles", 8) + Pad("Last cycle", 25) +
          Pad("Items", 7) + Pad("Baseline", 9) + "Value\n";
  for (const MonitorRecord& monitor : record.monitors) {
    *out += Pad(EscapeControls(monitor.name), 28) + Pad(MonitorStateName(monitor.state), 12) +
            Pad(std::to_string(monitor.cycles), 8) +
            Pad(monitor.lastCycleEnd > 0 ? FormatUtc(monitor.lastCycleEnd) : "-", 25) +
            Pad(std::to_string(monitor.itemsNow), 7) +
            Pad(std::to_string(monitor.itemsBaseline), 9) + EscapeControls(monitor.value) + "\n";
    if (monitor.state == MonitorState::kFailed) {
      *out += "  failed: " + EscapeControls(monitor.failure) + "\n";
    }
  }
}

void PrintResidual(const AgentStatusRecord& record, std::string* out) {
  const ResidualSummary& residual = record.residual;
  std::vector<double> residuals;
  for (const MonitorRecord& monitor : record.monitors) {
    // Takes the list of the last monitor that has a non-empty one.
    if (!monitor.residuals.empty()) residuals = monitor.residuals;
  }
  // With no ratings only this line is printed; no sparkline or trend.
  if (residual.count == 0) {
    *out += "Residual: none recorded yet\n";
    return;
  }
  *out += "Residual: last " + Short(residual.last) + "; last 10 minutes mean " +
          Short(residual.recentMean) + ", maximum " + Short(residual.recentMaximum) +
          "; since the start mean " + Short(residual.mean) + ", maximum " +
          Short(residual.maximum) + " (" + std::to_string(residual.count) + " ratings)\n";
  *out += "Last " + std::to_string(residuals.size()) + ": [" + Sparkline(residuals) + "]\n";
  *out += "Trend: " + Trend(residuals) + "\n";
}

}  // namespace

const char* MonitorStateName(MonitorState state) {
  switch (state) {
    case MonitorState::kBaselining: return "baselining";
    case MonitorState::kBaselined: return "baselined";
    case MonitorState::kFailed: return "failed";
    case MonitorState::kStopped: return "stopped";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

void ResidualHistory::Add(int64_t time, double residual) {
  // Non-finite values are dropped before any total, so NaN or infinity never reaches count, sum or
  // maximum.
  if (!std::isfinite(residual)) return;
  last_.push_back(residual);
  if (last_.size() > kKept) last_.pop_front();
  recent_.emplace_back(time, residual);
  sum_ += residual;
  // The maximum is seeded with the first residual, so all-negative residuals still give a correct
  // maximum.
  maximum_ = count_ == 0 ? residual : std::max(maximum_, residual);
  ++count_;
  while (!recent_.empty() && recent_.front().first <= time - kRecentSeconds) recent_.pop_front();
}

ResidualSummary ResidualHistory::Summary(int64_t now) const {
  ResidualSummary summary;
  summary.count = count_;
  if (count_ == 0) return summary;
  summary.last = last_.back();
  summary.mean = sum_ / static_cast<double>(count_);
  summary.maximum = maximum_;
  double sum = 0;
  size_t count = 0;
  // Filtered again against now because pruning happens only in Add; a later now can exclude more
  // entries.
  for (const auto& [time, value] : recent_) {
    if (time <= now - kRecentSeconds) continue;
    summary.recentMaximum = count == 0 ? value : std::max(summary.recentMaximum, value);
    sum += value;
    ++count;
  }
  // 0 when no rating falls in the last 600 seconds.
  summary.recentMean = count == 0 ? 0 : sum / static_cast<double>(count);
  return summary;
}

std::string FormatAgentStatus(const AgentStatusRecord& record) {
  std::string text = std::string(kHeader) + "\n";
  text += "pid\t" + std::to_string(record.pid) + "\n";
  text += "start\t" + std::to_string(record.startTime) + "\n";
  text += "updated\t" + std::to_string(record.updateTime) + "\n";
  text += "version\t" + EscapeField(record.version) + "\n";
  const ResidualSummary& r = record.residual;
  // Written even when count is 0; the numbers then are the zeros of an empty summary.
  text += "residual\t" + std::to_string(r.count) + "\t" + Number(r.last) + "\t" +
          Number(r.recentMean) + "\t" + Number(r.recentMaximum) + "\t" + Number(r.mean) + "\t" +
          Number(r.maximum) + "\n";
  for (const std::string& gap : record.notWatched) text += "notwatched\t" + EscapeField(gap) + "\n";
  for (const MonitorRecord& m : record.monitors) {
    text += "monitor\t" + EscapeField(m.name) + "\t" + std::to_string(m.lastCycleEnd) + "\t" +
            std::to_string(m.cycles) + "\t" + MonitorStateName(m.state) + "\t" +
            EscapeField(m.failure) + "\t" + std::to_string(m.itemsNow) + "\t" +
            std::to_string(m.itemsBaseline) + "\t" + EscapeField(m.value) + "\t" +
            JoinNumbers(m.residuals) + "\n";
  }
  return text;
}

std::optional<AgentStatusRecord> ParseAgentStatus(const std::string& text) {
  std::stringstream stream(text);
  std::string line;
  if (!std::getline(stream, line) || line != kHeader) return std::nullopt;
  AgentStatusRecord record;
  while (std::getline(stream, line)) {
    const std::vector<std::string> fields = SplitTabs(line);
    // SplitTabs always returns at least one field, so fields[0] exists even for an empty line,
    // which then fails as an unknown kind.
    const std::string& kind = fields[0];
    int64_t number = 0;
    bool sound = true;
    if (kind == "pid") {
      sound = fields.size() == 2 && ToInteger(fields[1], &number);
      record.pid = static_cast<long>(number);
    } else if (kind == "start") {
      sound = fields.size() == 2 && ToInteger(fields[1], &record.startTime);
    } else if (kind == "updated") {
      sound = fields.size() == 2 && ToInteger(fields[1], &record.updateTime);
    } else if (kind == "version" && fields.size() == 2) {
      record.version = fields[1];
    } else if (kind == "notwatched" && fields.size() == 2) {
      record.notWatched.push_back(fields[1]);
    } else if (kind == "residual") {
      sound = ParseResidual(fields, &record.residual);
    } else if (kind == "monitor") {
      // Repeated monitor lines each add a record; repeated scalar lines overwrite the earlier
      // value.
      record.monitors.emplace_back();
      sound = ParseMonitor(fields, &record.monitors.back());
    } else {
      sound = false;
    }
    if (!sound) return std::nullopt;
  }
  return record;
}

std::string WriteAgentStatus(const std::string& home, const AgentStatusRecord& record) {
  return ReplaceFileContent(HomeFile(home, kStatusFileName), FormatAgentStatus(record));
}

int RunStatusCommand(const std::string& home, std::string* out) {
  // Whether an agent runs is checked apart from the file: with a live agent the exit code is
  // kExitStopped even when no status can be read.
  const bool running = IsAgentRunning(home);
  bool found = false;
  const std::string text = ReadWholeFile(HomeFile(home, kStatusFileName), &found);
  const std::optional<AgentStatusRecord> record =
      found ? ParseAgentStatus(text) : std::optional<AgentStatusRecord>();
  *out += "Home: " + EscapeControls(home) + "\n";
  if (!record) {
    *out += found ? "status file unreadable\n" : "no status recorded\n";
    *out += running ? "Agent: running\n" : "Agent: not running\n";
    return running ? kExitStopped : kExitNotRunning;
  }
  *out += running ? "Agent: running (pid " + std::to_string(record->pid) + ")\n"
                  : "Agent: not running (last pid " + std::to_string(record->pid) + ")\n";
  *out += "Version: " + EscapeControls(record->version) + "\n";
  *out += "Started: " + FormatUtc(record->startTime) + "\n";
  *out += "Updated: " + FormatUtc(record->updateTime) + "\n\n";
  PrintMonitors(*record, out);
  *out += "\n";
  PrintResidual(*record, out);
  if (!record->notWatched.empty()) {
    *out += "\nNot watched:\n";
    for (const std::string& gap : record->notWatched) *out += "  " + EscapeControls(gap) + "\n";
  }
  return running ? kExitStopped : kExitNotRunning;
}

std::string EscapeControls(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Backslash is escaped too, so every \x in the output comes from this function; a tab prints
    // as \x09 and a backslash as \x5c.
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0) || byte == '\\') {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Sparkline(const std::vector<double>& values) {
  static const char kLevels[] = " .:-=+*#%@";
  // kLevels has ten characters plus the terminating NUL, so kTop is 9, the index of '@'.
  constexpr int kTop = sizeof kLevels - 2;
  if (values.empty()) return "";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double span = *high - *low;
  std::string line;
  for (double value : values) {
    // Values map linearly from the minimum (' ') to the maximum ('@'). For 0, 5, 10 the middle
    // gives lround(4.5) = 5, '+'. Equal values all print as spaces.
    const int level = span > 0 ? static_cast<int>(std::lround((value - *low) / span * kTop)) : 0;
    line += kLevels[std::clamp(level, 0, kTop)];
  }
  return line;
}

std::string Trend(const std::vector<double>& values) {
  // With fewer than 11 values there is no earlier group to compare against.
  if (values.size() < 11) return "steady";
  const size_t recentStart = values.size() - 10;
  // For 60 values the last 10 are compared with the 50 before; for 20 values, with the first 10.
  const size_t earlierStart = recentStart > 50 ? recentStart - 50 : 0;
  double recent = 0, earlier = 0;
  for (size_t i = recentStart; i < values.size(); ++i) recent += values[i];
  for (size_t i = earlierStart; i < recentStart; ++i) earlier += values[i];
  recent /= 10;
  earlier /= static_cast<double>(recentStart - earlierStart);
  if (recent > 1.2 * earlier) return "rising";
  if (recent < 0.8 * earlier) return "falling";
  return "steady";
}

std::string FormatUtc(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds(seconds)};
  // floor keeps the time of day non-negative, so negative seconds fall on the previous day
  // instead.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                long(clock.minutes().count()), long(clock.seconds().count()));
  return text;
}

}  // namespace kw::agent
