#pragma once

// The agent's configuration: the built-in defaults (equal to the shipped
// packaging/agent.conf) and the parser of a configuration file.
//
//   [section]
//   key = value      # '#' starts a comment line; blanks around keys and
//                    # values are trimmed; CRLF is accepted
//
// Sections: [agent], one per leaf monitor named by its label, [alerts].
// Every error is one line "FILE:LINE: key 'KEY' in [SECTION]: reason".

#include <optional>
#include <string>
#include <vector>

namespace kw::agent {

struct LeafSetting {
  std::string label;
  bool enabled = true;
};

struct AgentConfiguration {
  int startStagger = 1;   // seconds, 1 to 5
  int stopLimit = 5;      // seconds, 1 to 60
  int statusPeriod = 5;   // seconds, 1 to 3600
  // The nine leaves, in the fuzzifier's label order.
  std::vector<LeafSetting> leaves;
  // "Windows Folder": the watched folders and whether changes start cycles.
  std::vector<std::string> folders;
  bool watchChanges = true;
  // "Autorun Registry": the watched locations.
  std::vector<std::string> locations;
  // A rating above it raises an alert; nothing: alerts are off.
  std::optional<double> alertThreshold = 2.001;
  int alertInterval = 600;  // seconds between two alert mails

  bool IsEnabled(const std::string& label) const;
};

// The nine leaf labels, in the fuzzifier's order.
const std::vector<std::string>& LeafLabels();

// The built-in defaults.
AgentConfiguration DefaultAgentConfiguration();

struct ConfigurationResult {
  AgentConfiguration configuration;
  // Empty when sound; otherwise the one-line message.
  std::string error;
};

// Parses text read from the file named fileName (named in messages).
ConfigurationResult ParseAgentConfiguration(const std::string& text, const std::string& fileName);
// Reads and parses the file at path (at most 1 MiB).
ConfigurationResult LoadAgentConfiguration(const std::string& path);

// The configuration in the file's syntax; parsing it gives it back.
std::string FormatAgentConfiguration(const AgentConfiguration& configuration);

// A configured path with "~/" replaced by home + "/".
std::string ExpandUserPath(const std::string& path, const std::string& home);

}  // namespace kw::agent
