/*
 * Parses the agent's configuration text into an AgentConfiguration, supplies the built-in
 * defaults, and writes a configuration back out in the same syntax. ConfigurationReader starts
 * from DefaultAgentConfiguration and is fed one line at a time by ParseAgentConfiguration. Each
 * line either starts a section or stores a key in the current section, through value parsers that
 * throw ConfigurationError. That exception is caught in one place, ParseAgentConfiguration, and
 * turned into a single 'FILE:LINE: key ... in [SECTION]: reason' message, so parsing stops at the
 * first bad line. LoadAgentConfiguration adds the file checks and the reading on top.
 */
#include "agent/AgentConfiguration.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/FileSystem.h"

namespace kw::agent {
namespace {

// 1 MiB, 1048576 bytes. Both the size from GetStatus and the text handed to the parser are checked
// against it.
constexpr size_t kMaximumFileSize = 1 << 20;

// Both names are also entries of LeafLabels, so these sections pass the section check and
// additionally accept their list keys.
const char kFolderSection[] = "Windows Folder";
const char kRegistrySection[] = "Autorun Registry";

// Thrown by the value parsers and the reader, and caught in ParseAgentConfiguration; key is empty
// for errors about a whole line or the whole file.
struct ConfigurationError {
  std::string key;
  std::string reason;
};

// Trims only blanks and tabs; a line of nothing but blanks becomes empty and is then skipped.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A section is a leaf only when its name equals a label exactly, including case and inner blanks.
bool IsLeaf(const std::string& section) {
  for (const std::string& label : LeafLabels()) {
    if (label == section) return true;
  }
  return false;
}

// Accepts at most nine digits and nothing else, so strtol cannot exceed an int and signs, blanks
// and decimals are refused. Non-digits map to -1, so a single range test reports every case. For
// interval, '600' gives 600, while '0' and '90000' fail against 1 to 86400.
int ParseInteger(const std::string& key, const std::string& value, int lowest, int highest) {
  bool digits = !value.empty() && value.size() <= 9;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  const long number = digits ? std::strtol(value.c_str(), nullptr, 10) : -1;
  if (!digits || number < lowest || number > highest) {
    throw ConfigurationError{key, "'" + value + "' is not a whole number of seconds from " +
                                      std::to_string(lowest) + " to " + std::to_string(highest)};
  }
  return static_cast<int>(number);
}

// Case-sensitive: only the exact words yes and no are accepted.
bool ParseYesNo(const std::string& key, const std::string& value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw ConfigurationError{key, "'" + value + "' is neither yes nor no"};
}

// Needs more than one character, so a lone '/' fails. A '~/' path is kept as written;
// ExpandUserPath resolves that form.
std::string ParsePath(const std::string& key, const std::string& value) {
  if (value.size() > 1 && (value[0] == '/' || value.rfind("~/", 0) == 0)) return value;
  throw ConfigurationError{key, "'" + value + "' is neither an absolute path nor starts with ~/"};
}

// 'off' gives no threshold. Otherwise strtod must consume the whole value without setting errno
// (out of range), and the result must be finite and not negative, so 'inf', 'nan', '-1' and '2.5x'
// fail while '2.5' gives 2.5. The empty check matters because strtod on empty text leaves end on
// the terminating NUL.
std::optional<double> ParseThreshold(const std::string& key, const std::string& value) {
  if (value == "off") return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(number) || number < 0) {
    throw ConfigurationError{key, "'" + value + "' is neither a rating of 0 or more nor off"};
  }
  return number;
}

// Reads one configuration text into a configuration, section by section.
class ConfigurationReader {
 public:
  // Starting from the defaults means keys and sections absent from the file keep their built-in
  // values.
  ConfigurationReader() : configuration_(DefaultAgentConfiguration()) {}

  AgentConfiguration& Configuration() { return configuration_; }
  // The current section, used by ParseAgentConfiguration to name the section in an error message.
  const std::string& Section() const { return section_; }

  void ReadLine(const std::string& rawLine) {
    std::string line = rawLine;
    // The trailing CR is dropped before trimming, so CRLF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A NUL anywhere in a line fails the whole parse.
    if (line.find('\0') != std::string::npos) throw ConfigurationError{"", "holds a NUL byte"};
    line = Trim(line);
    // '#' starts a comment only at the start of the trimmed line; after a value it stays part of
    // the value.
    if (line.empty() || line[0] == '#') return;
    if (line[0] == '[') return StartSection(line);
    // The key ends at the first '=', so a value may itself contain '='.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      throw ConfigurationError{line, "not of the form key = value"};
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    // A key line before the first section header fails.
    if (section_.empty()) throw ConfigurationError{key, "outside any section"};
    if (value.empty()) throw ConfigurationError{key, "has no value"};
    Store(key, value);
  }

 private:
  // section_ is set before the name is checked, so the error for an unknown section names it.
  // Blanks inside the brackets are trimmed, so '[ agent ]' selects agent.
  void StartSection(const std::string& line) {
    if (line.back() != ']') throw ConfigurationError{"", "section header '" + line + "' lacks ]"};
    const std::string name = Trim(line.substr(1, line.size() - 2));
    section_ = name;
    if (name != "agent" && name != "alerts" && !IsLeaf(name)) {
      throw ConfigurationError{"", "unknown section (sections: agent, alerts, or a monitor label)"};
    }
  }

  // Duplicates are tracked as section + newline + key. No line contains a newline, so two
  // different pairs never collide. The folder and location keys are exempt so they can repeat.
  void Store(const std::string& key, const std::string& value) {
    const bool listKey = (section_ == kFolderSection && key == "folder") ||
                         (section_ == kRegistrySection && key == "location");
    if (!listKey && !seen_.insert(section_ + "\n" + key).second) {
      throw ConfigurationError{key, "given twice"};
    }
    if (section_ == "agent") return StoreAgent(key, value);
    if (section_ == "alerts") return StoreAlerts(key, value);
    // enabled applies to any leaf section, because agent and alerts were dispatched above.
    if (key == "enabled") return SetEnabled(ParseYesNo(key, value));
    if (section_ == kFolderSection && key == "watch-changes") {
      configuration_.watchChanges = ParseYesNo(key, value);
    } else if (listKey) {
      // replaced_ records which list sections have begun, so only the first folder or location
      // line clears the defaults. A file with two folder lines ends with exactly those two
      // folders.
      std::vector<std::string>& list =
          section_ == kFolderSection ? configuration_.folders : configuration_.locations;
      // The first one replaces the default list.
      if (replaced_.insert(section_).second) list.clear();
      list.push_back(ParsePath(key, value));
    } else {
      throw ConfigurationError{key, "unknown key"};
    }
  }

  void StoreAgent(const std::string& key, const std::string& value) {
    if (key == "start-stagger") {
      configuration_.startStagger = ParseInteger(key, value, 1, 5);
    } else if (key == "stop-limit") {
      configuration_.stopLimit = ParseInteger(key, value, 1, 60);
    } else if (key == "status-period") {
      configuration_.statusPeriod = ParseInteger(key, value, 1, 3600);
    } else {
      throw ConfigurationError{key, "unknown key"};
    }
  }

  // A threshold of off leaves alertThreshold empty; interval runs from 1 to 86400 seconds.
  void StoreAlerts(const std::string& key, const std::string& value) {
    if (key == "threshold") {
      configuration_.alertThreshold = ParseThreshold(key, value);
    } else if (key == "interval") {
      configuration_.alertInterval = ParseInteger(key, value, 1, 86400);
    } else {
      throw ConfigurationError{key, "unknown key"};
    }
  }

  // The defaults give every leaf label an entry, so any leaf section finds its own.
  void SetEnabled(bool enabled) {
    for (LeafSetting& leaf : configuration_.leaves) {
      if (leaf.label == section_) leaf.enabled = enabled;
    }
  }

  AgentConfiguration configuration_;
  std::string section_;
  // Every section-and-key pair stored so far, for the duplicate check.
  std::set<std::string> seen_;
  // List sections whose default list has already been replaced.
  std::set<std::string> replaced_;
};

std::string Message(const std::string& fileName, size_t line, const ConfigurationError& error,
                    const std::string& section) {
  return fileName + ":" + std::to_string(line) + ": key '" + error.key + "' in [" + section +
         "]: " + error.reason;
}

}  // namespace

// Built once on first use and returned by reference. Its order is the order of leaves in every
// configuration and in the formatted text.
const std::vector<std::string>& LeafLabels() {
  static const std::vector<std::string> labels = {
      "Windows Folder",   "Running Processes", "Logged-On Users",
      "System Users",     "Autorun Registry",  "Memory Utilization",
      "Listening Ports",  "TCP Connections",   "Network Transmission Rate"};
  return labels;
}

// A label with no matching leaf counts as disabled.
bool AgentConfiguration::IsEnabled(const std::string& label) const {
  for (const LeafSetting& leaf : leaves) {
    if (leaf.label == label) return leaf.enabled;
  }
  return false;
}

// Every leaf starts enabled.
AgentConfiguration DefaultAgentConfiguration() {
  AgentConfiguration configuration;
  for (const std::string& label : LeafLabels()) configuration.leaves.push_back({label, true});
  configuration.folders = {"/usr/local/bin", "/usr/local/sbin", "/usr/bin", "/usr/sbin",
                           "/etc",           "/dev/shm",        "/var/tmp", "~/.local/bin"};
  configuration.locations = {"/etc/systemd/system",
                             "/etc/systemd/system/multi-user.target.wants",
                             "/etc/systemd/system/timers.target.wants",
                             "/etc/systemd/user",
                             "/etc/xdg/autostart",
                             "/etc/cron.d",
                             "/etc/cron.hourly",
                             "/etc/cron.daily",
                             "/etc/cron.weekly",
                             "/etc/cron.monthly",
                             "/var/spool/cron/crontabs",
                             "/etc/init.d",
                             "/etc/profile.d",
                             "~/.config/autostart",
                             "~/.config/systemd/user",
                             "~/.config/systemd/user/default.target.wants"};
  return configuration;
}

// An empty text yields the defaults. lineNumber is counted from 1 just before each line is read,
// so it names the failing line; it stays 0 when the size check fails first.
ConfigurationResult ParseAgentConfiguration(const std::string& text, const std::string& fileName) {
  ConfigurationReader reader;
  ConfigurationResult result;
  size_t lineNumber = 0;
  size_t start = 0;
  try {
    if (text.size() > kMaximumFileSize) {
      throw ConfigurationError{"", "the file is larger than 1 MiB"};
    }
    // A last line without a newline is still read. A text ending in a newline stops once start
    // reaches the end, so no empty extra line is counted.
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      ++lineNumber;
      reader.ReadLine(text.substr(start, end == std::string::npos ? std::string::npos
                                                                  : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } catch (const ConfigurationError& error) {
    result.error = Message(fileName, lineNumber, error, reader.Section());
    return result;
  }
  result.configuration = reader.Configuration();
  return result;
}

ConfigurationResult LoadAgentConfiguration(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  platform::FileStatus status;
  // The status is taken apart from the open, so a directory and an oversized file each get their
  // own reason.
  const int error = platform::GetStatus(path, &status);
  std::string reason;
  if (error != 0) {
    reason = "cannot be read (" + platform::ErrorText(error) + ")";
  } else if (status.isDirectory) {
    reason = "cannot be read (it is a directory)";
  } else if (!file) {
    reason = "cannot be read";
  } else if (status.size > kMaximumFileSize) {
    reason = "the file is larger than 1 MiB";
  }
  if (!reason.empty()) return {DefaultAgentConfiguration(), path + ":0: key '' in []: " + reason};
  // Reads at most one byte more than the limit, so a file that grew past 1 MiB after the status
  // check still fails the parser's size check.
  std::string text(kMaximumFileSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is the number of bytes actually read. Reaching end of file early is expected; only
  // bad() counts as a failure.
  text.resize(static_cast<size_t>(file.gcount()));
  if (file.bad()) return {DefaultAgentConfiguration(), path + ":0: key '' in []: cannot be read"};
  return ParseAgentConfiguration(text, path);
}

// Writes [agent], then each leaf in label order, with the folder list and watch-changes under
// Windows Folder and the locations under Autorun Registry, then [alerts], using only keys the
// reader accepts.
std::string FormatAgentConfiguration(const AgentConfiguration& configuration) {
  std::ostringstream text;
  text << "[agent]\n"
       << "start-stagger = " << configuration.startStagger << "\n"
       << "stop-limit = " << configuration.stopLimit << "\n"
       << "status-period = " << configuration.statusPeriod << "\n";
  for (const LeafSetting& leaf : configuration.leaves) {
    text << "\n[" << leaf.label << "]\n"
         << "enabled = " << (leaf.enabled ? "yes" : "no") << "\n";
    if (leaf.label == kFolderSection) {
      text << "watch-changes = " << (configuration.watchChanges ? "yes" : "no") << "\n";
      for (const std::string& folder : configuration.folders) text << "folder = " << folder << "\n";
    } else if (leaf.label == kRegistrySection) {
      for (const std::string& location : configuration.locations) {
        text << "location = " << location << "\n";
      }
    }
  }
  text << "\n[alerts]\n";
  if (configuration.alertThreshold) {
    // Precision 17 is the fallback, enough for any double to read back unchanged.
    std::ostringstream threshold;
    threshold.precision(17);
    threshold << *configuration.alertThreshold;
    // The shortest text that reads back the same.
    for (int digits = 1; digits <= 17; ++digits) {
      std::ostringstream shorter;
      shorter.precision(digits);
      shorter << *configuration.alertThreshold;
      if (std::strtod(shorter.str().c_str(), nullptr) == *configuration.alertThreshold) {
        threshold.str(shorter.str());
        break;
      }
    }
    text << "threshold = " << threshold.str() << "\n";
  } else {
    text << "threshold = off\n";
  }
  text << "interval = " << configuration.alertInterval << "\n";
  return text.str();
}

// Only a leading '~/' is replaced. Trailing slashes of home are dropped first, so '~/.local/bin'
// with home '/home/u/' gives '/home/u/.local/bin'.
std::string ExpandUserPath(const std::string& path, const std::string& home) {
  if (path.rfind("~/", 0) != 0) return path;
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + path.substr(1);
}

}  // namespace kw::agent
