/*
 * Turns the program's argument list into an AgentOptions value or a one-line error, and supplies
 * the short and long usage texts. ParseAgentCommandLine builds a Parser over the arguments. Parse
 * reads an optional leading sub-command, then walks the rest through TakeOption, which checks each
 * option against AllowedFor, rejects repeats and hands values to StoreValue. Finish then checks
 * the rules that span several options. Every failure goes through Fail, which records the message
 * in the shared result; parsing stops at the first error, so at most one message is reported.
 */
#include "agent/AgentCommandLine.h"

#include <climits>
#include <set>

namespace kw::agent {
namespace {

// Shared by the usage-error output and the opening of AgentUsageText, so the usage lines read the
// same in both.
const char kSummary[] =
    "usage: kestrelward-agent [run] [--home DIR] [--config FILE] [--host-root DIR]\n"
    "                         [--duration SECONDS | --once] [--check]\n"
    "       kestrelward-agent replay [--home DIR] --host-root DIR --step COMMAND [--cycles N]\n"
    "                         [--step-timeout SECONDS] [--config FILE]\n"
    "       kestrelward-agent status [--home DIR]\n"
    "       kestrelward-agent report [--home DIR] --out FILE.html\n"
    "       kestrelward-agent --help | --version\n";

// Whole seconds 1 to 2^31 - 1, digits only.
std::optional<long> ParseSeconds(const std::string& text) {
  // Empty text and texts of more than ten digits fail at once, since any longer digit string
  // already exceeds 2^31 - 1.
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // For example, '60' gives 60, while '0' and '2147483648' pass the digit test but fail this range
  // test, and '+5' or '1.5' already failed the digit test.
  if (value < 1 || value > INT_MAX) return std::nullopt;
  return value;
}

// --home is accepted by every sub-command and is the only option status takes. Help and version
// never reach here, because Parse returns before the option loop for them.
bool AllowedFor(AgentCommand command, const std::string& option) {
  if (option == "--home") return true;
  switch (command) {
    case AgentCommand::kRun:
      return option == "--config" || option == "--duration" || option == "--once" ||
             option == "--check" || option == "--host-root";
    case AgentCommand::kReplay:
      return option == "--config" || option == "--host-root" || option == "--step" ||
             option == "--cycles" || option == "--step-timeout";
    case AgentCommand::kReport: return option == "--out";
    default: return false;
  }
}

// Holds a reference to the caller's argument vector, so it must not outlive it;
// ParseAgentCommandLine uses it for a single Parse call.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  CommandLineResult Parse() {
    // next is the index of the first argument read as an option: 0 when no sub-command is named,
    // so '--once' alone selects the default run command.
    size_t next = 0;
    if (!arguments_.empty()) {
      const std::string& first = arguments_[0];
      // --help, -h and --version are honoured only as the sole argument; '-h' in a later position
      // counts as an unknown option.
      if (first == "--help" || first == "-h" || first == "--version") {
        if (arguments_.size() > 1) return Fail("'" + first + "' takes nothing else");
        result_.options.command = first == "--version" ? AgentCommand::kVersion
                                                       : AgentCommand::kHelp;
        return result_;
      }
      // For ['replay', '--host-root', '/mnt', '--step', 'prep'] the command becomes kReplay and
      // option parsing starts at index 1.
      if (first == "run" || first == "replay" || first == "status" || first == "report") {
        result_.options.command = first == "run"      ? AgentCommand::kRun
                                  : first == "replay" ? AgentCommand::kReplay
                                  : first == "status" ? AgentCommand::kStatus
                                                      : AgentCommand::kReport;
        next = 1;
      } else if (first.rfind("-", 0) != 0) {
        return Fail("unknown sub-command '" + first + "'");
      }
    }
    for (size_t i = next; i < arguments_.size(); ++i) {
      // A false return means TakeOption has already recorded the error in result_, so the result
      // is returned as it stands.
      if (!TakeOption(&i)) return result_;
    }
    return Finish();
  }

 private:
  // Returns the result so callers can fail in one statement; a non-empty error is what marks the
  // result as failed.
  CommandLineResult Fail(const std::string& error) {
    result_.error = error;
    return result_;
  }

  // Advances *index past the option's value when one is taken, so the loop in Parse resumes after
  // it.
  bool TakeOption(size_t* index) {
    const std::string& option = arguments_[*index];
    // Once a sub-command or another option has come first, --help and --version are errors rather
    // than requests.
    if (option == "--help" || option == "--version") {
      Fail("'" + option + "' stands alone");
      return false;
    }
    // A word not starting with '--', or an option this command does not accept, fails. The message
    // says 'unknown option' for anything starting with '-' and 'unexpected argument' for a bare
    // word, such as a second sub-command.
    if (option.rfind("--", 0) != 0 || !AllowedFor(result_.options.command, option)) {
      Fail(option.rfind("-", 0) == 0 ? "unknown option '" + option + "'"
                                     : "unexpected argument '" + option + "'");
      return false;
    }
    // seen_ rejects a second occurrence of any option, the flags included, before any value is
    // read.
    if (!seen_.insert(option).second) {
      Fail("option '" + option + "' given twice");
      return false;
    }
    // The assignments yield true, so a flag reports success and consumes no value.
    if (option == "--once") return result_.options.once = true;
    if (option == "--check") return result_.options.check = true;
    // A value-taking option given as the last argument fails here.
    if (*index + 1 >= arguments_.size()) {
      Fail("option '" + option + "' needs a value");
      return false;
    }
    // The next argument is taken as the value whatever it looks like, so '--home --once' sets home
    // to '--once'; only an empty value is refused.
    const std::string& value = arguments_[++*index];
    if (value.empty()) {
      Fail("option '" + option + "' needs a value");
      return false;
    }
    return StoreValue(option, value);
  }

  // String values are stored exactly as given; only the numeric options are checked, through
  // ParseSeconds.
  bool StoreValue(const std::string& option, const std::string& value) {
    AgentOptions& options = result_.options;
    if (option == "--home") {
      options.home = value;
    } else if (option == "--config") {
      options.config = value;
    } else if (option == "--out") {
      options.out = value;
    } else if (option == "--host-root") {
      options.hostRoot = value;
    } else if (option == "--step") {
      options.step = value;
    } else if (option == "--cycles" || option == "--step-timeout") {
      // --cycles and --step-timeout share the same range check and differ only in the field they
      // write.
      const std::optional<long> number = ParseSeconds(value);
      if (!number) {
        Fail(option + " takes a whole number from 1 to 2147483647, not '" + value + "'");
        return false;
      }
      (option == "--cycles" ? options.cycles : options.stepTimeout) = number;
    } else if (option == "--duration") {
      options.duration = ParseSeconds(value);
      if (!options.duration) {
        Fail("--duration takes whole seconds from 1 to 2147483647, not '" + value + "'");
        return false;
      }
    }
    return true;
  }

  // Runs only after every argument was accepted. The checks run in this order, so a replay lacking
  // both --host-root and --step reports the missing --host-root.
  CommandLineResult Finish() {
    const AgentOptions& options = result_.options;
    if (options.once && options.duration) return Fail("--once and --duration exclude each other");
    if (options.command == AgentCommand::kReport && !options.out) {
      return Fail("report needs --out FILE.html");
    }
    if (options.command == AgentCommand::kReplay && !options.hostRoot) {
      return Fail("replay needs --host-root DIR");
    }
    if (options.command == AgentCommand::kReplay && !options.step) {
      return Fail("replay needs --step COMMAND");
    }
    return result_;
  }

  const std::vector<std::string>& arguments_;
  // Every option seen so far, for the duplicate check.
  std::set<std::string> seen_;
  // Filled in across the calls and returned by value at the end or at the first failure.
  CommandLineResult result_;
};

}  // namespace

// A fresh Parser per call, so seen_ and result_ never carry over from one call to the next.
CommandLineResult ParseAgentCommandLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Parse();
}

std::string AgentUsageSummary() { return kSummary; }

// Begins with kSummary, so the help text repeats the usage lines before the descriptions.
std::string AgentUsageText() {
  return std::string(kSummary) +
         "\n"
         "Watches this host with the whole monitor tree and learns what is normal for it.\n"
         "\n"
         "Sub-commands:\n"
         "  run        run the agent in the foreground (the default)\n"
         "  replay     run the monitor tree over a recorded host in virtual time\n"
         "  status     print what the agent on that home last recorded\n"
         "  report     write one self-contained HTML page from the logs\n"
         "\n"
         "Options:\n"
         "  --home DIR          the agent's home; default: $KESTRELWARD_HOME, else\n"
         "                      $STATE_DIRECTORY, else $XDG_STATE_HOME/kestrelward, else\n"
         "                      ~/.local/state/kestrelward (made with mode 0700)\n"
         "  --config FILE       the configuration file; default: built-in defaults, equal\n"
         "                      to the shipped agent.conf\n"
         "  --duration SECONDS  stop cleanly that long after the start (1 to 2147483647)\n"
         "  --once              one cycle of every monitor, save, print, end\n"
         "  --check             validate, print the effective configuration and the tree;\n"
         "                      write nothing\n"
         "  --out FILE.html     where report writes its page\n"
         "  --host-root DIR     read the host's /proc, /etc, login records, watched\n"
         "                      folders and autorun locations under DIR (default /)\n"
         "  --step COMMAND      replay: run before each cycle, without a shell (blanks\n"
         "                      separate arguments, double quotes group); it prepares\n"
         "                      DIR and prints \"CYCLE UNIXTIME\", or nothing at the end\n"
         "  --cycles N          replay: at most N cycles\n"
         "  --step-timeout SECONDS  replay: the longest one step may take (default 60)\n"
         "  --help, --version\n"
         "\n"
         "Files in the home:\n"
         "  KestrelwardMonitoring.kwl     the monitoring log (observations, ratings)\n"
         "  KestrelwardEventLog.kwl       the event log (\"Not watched\" lines and more)\n"
         "  KestrelwardPopulation.kwl     the learnt population\n"
         "  KestrelwardAgentStatus.kwl    the status the running agent rewrites\n"
         "  KestrelwardAgent.lock         held while an agent runs on the home\n"
         "  KestrelwardSMTPConfig.kwl     mail server and recipients of alerts (yours)\n"
         "  KestrelwardActivationsN2.kwl  training data (yours to supply)\n"
         "\n"
         "Exit codes:\n"
         "  0    stopped as asked; replay: the history ended; status: an agent runs\n"
         "  1    runtime failure (home unusable or locked, tree failed, cycle failed,\n"
         "       report not written, replay step failed)\n"
         "  2    usage or configuration error\n"
         "  3    status: no agent runs on that home\n"
         "  255  the daily scheduled restart\n"
         "  128+N  a second signal N during a stop\n";
}

}  // namespace kw::agent
