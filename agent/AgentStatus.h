#pragma once

// The status the running agent records in KestrelwardAgentStatus.kwl, and
// its text form: one tab-separated record per line, every field with
// backslash, tab, CR and LF escaped, so observed names cannot forge lines.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kw::agent {

enum class MonitorState { kBaselining, kBaselined, kFailed, kStopped };

const char* MonitorStateName(MonitorState state);

// What one monitor's last cycle left.
struct MonitorRecord {
  std::string name;
  int64_t lastCycleEnd = 0;  // seconds since 1970; 0: no cycle yet
  uint64_t cycles = 0;
  MonitorState state = MonitorState::kBaselining;
  std::string failure;  // the failure's first message when failed
  int64_t itemsNow = 0;
  int64_t itemsBaseline = 0;
  // The item for single-item monitors, else the item count; the last
  // residual for the aggregation monitor.
  std::string value;
  // The last residuals (the aggregation monitor's), oldest first.
  std::vector<double> residuals;
};

// The aggregation monitor's residuals summed up.
struct ResidualSummary {
  uint64_t count = 0;
  double last = 0, recentMean = 0, recentMaximum = 0, mean = 0, maximum = 0;
};

struct AgentStatusRecord {
  long pid = 0;
  int64_t startTime = 0;
  int64_t updateTime = 0;
  std::string version;
  std::vector<std::string> notWatched;
  std::vector<MonitorRecord> monitors;
  ResidualSummary residual;
};

// Keeps the residuals the summary and the sparkline need: the last 60, the
// last 10 minutes, and totals since the start. Memory stays bounded.
class ResidualHistory {
 public:
  static constexpr size_t kKept = 60;
  static constexpr int64_t kRecentSeconds = 600;

  void Add(int64_t time, double residual);
  ResidualSummary Summary(int64_t now) const;
  std::vector<double> Last() const { return {last_.begin(), last_.end()}; }

 private:
  std::deque<double> last_;
  std::deque<std::pair<int64_t, double>> recent_;
  uint64_t count_ = 0;
  double sum_ = 0, maximum_ = 0;
};

std::string FormatAgentStatus(const AgentStatusRecord& record);
// Nothing when text is not a status record.
std::optional<AgentStatusRecord> ParseAgentStatus(const std::string& text);

// Writes the record to the home's status file, replacing it atomically.
// Returns empty or the failure's text.
std::string WriteAgentStatus(const std::string& home, const AgentStatusRecord& record);

// The `status` command: prints the home's status to out, returns the exit
// code (0 an agent runs, 3 none runs or nothing was recorded).
int RunStatusCommand(const std::string& home, std::string* out);

// Text with control characters (and C1 controls) written as \xNN.
std::string EscapeControls(const std::string& text);
// The ASCII sparkline of values (one character each).
std::string Sparkline(const std::vector<double>& values);
// "rising" when the mean of the last 10 exceeds 1.2 times the mean of the up
// to 50 before them, "falling" below 0.8 times, else "steady".
std::string Trend(const std::vector<double>& values);
// "YYYY-MM-DD HH:MM:SS UTC".
std::string FormatUtc(int64_t seconds);

}  // namespace kw::agent
