// The replay of a simulated busy host: 10,000 one-minute cycles of a fixture
// root with 300 processes, 50 sockets, 40 users and 5,000 files in the
// watched folders, whose step changes a few items per cycle (a process
// comes and goes, a connection opens and closes, a file lands or vanishes,
// memory use drifts, now and then a user logs on or off).
//
// The host and its history come from tests/testing/host_fixture.py
// ("synthetic", then "plan"); the step is ReplayStep (bench/replay/), which
// only replays the planned file operations, so a step costs little more than
// a process start. Target: at least 200 cycles per second without the
// step's own time.
//
// Printed: the replay's cycles per second, with and without the step, and
// the time per cycle of the step, the leaves and the aggregation monitor;
// then, from a shorter run of the same tree cycle by cycle, the time of each
// leaf; then a plain reference: the file-system reads one cycle needs at the
// least, made by plain code, and the ratio of the monitors' time to it.
//
//   nice -n 19 ./ReplayBenchmark [--cycles=N] [--leaf-cycles=N]

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "agent/AgentConfiguration.h"
#include "agent/AgentHome.h"
#include "agent/AgentReplay.h"
#include "agent/HostAgentTree.h"
#include "bench/RatioReporter.h"
#include "platform/HostRoot.h"
#include "platform/NetworkSocket.h"
#include "platform/ProcessClock.h"
#include "platform/ReadCache.h"
#include "platform/TcpTable.h"

namespace {

namespace fs = std::filesystem;
using kw::bench::RatioReporter;
using Clock = std::chrono::steady_clock;

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

void RunOrFail(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "ReplayBenchmark: failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Writes the scenario and its plan into directory; returns the plan's path.
std::string MakePlan(const fs::path& directory, long cycles) {
  const std::string script = std::string(KW_TEST_SCRIPTS_DIR) + "/host_fixture.py";
  const std::string scenario = (directory / "scenario.json").string();
  const std::string plan = (directory / "plan").string();
  RunOrFail("/usr/bin/python3 " + script + " synthetic --processes 300 --sockets 50 --users 40" +
            " --files 5000 --cycles " + std::to_string(cycles) + " > " + scenario);
  RunOrFail("/usr/bin/python3 " + script + " plan " + scenario + " " + plan);
  return plan;
}

// Runs the step once without a shell; its "CYCLE UNIXTIME" line, or "".
std::string Step(const std::string& plan, const std::string& root) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  const std::string program = KW_REPLAY_STEP;
  char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(plan.c_str()),
                       const_cast<char*>(root.c_str()), nullptr};
  pid_t pid;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (error != 0) std::exit(1);
  std::string line;
  char chunk[256];
  ssize_t got;
  while ((got = ::read(pipe[0], chunk, sizeof chunk)) > 0) line.append(chunk, static_cast<size_t>(got));
  ::close(pipe[0]);
  int status;
  ::waitpid(pid, &status, 0);
  return line;
}

// The replay command's own loop, timed by its statistics.
kw::agent::ReplayStats ReplayWhole(const fs::path& work, const std::string& plan, long cycles) {
  kw::agent::ReplaySettings settings;
  settings.configuration = kw::agent::DefaultAgentConfiguration();
  settings.home = (work / "home").string();
  settings.hostRoot = (work / "root").string();
  settings.step = std::string(KW_REPLAY_STEP) + " " + plan + " " + settings.hostRoot;
  settings.cycles = cycles;
  fs::create_directories(settings.home);
  fs::create_directories(settings.hostRoot);
  std::ostringstream scores;
  kw::agent::ReplayStats stats;
  const int code = kw::agent::RunAgentReplay(settings, kw::agent::DefaultAgentTreeFactory(),
                                             [](const std::string&) {}, scores, std::cerr, &stats);
  if (code != 0) {
    std::fprintf(stderr, "ReplayBenchmark: the replay ended with exit code %d\n", code);
    std::exit(1);
  }
  return stats;
}

// The same tree cycle by cycle, each monitor timed apart.
std::map<std::string, Clock::duration> ReplayByMonitor(const fs::path& work,
                                                        const std::string& plan, long cycles,
                                                        std::vector<std::string>* order) {
  const std::string home = (work / "home-by-monitor").string();
  const std::string root = (work / "root-by-monitor").string();
  fs::create_directories(home);
  fs::create_directories(root);
  ::setenv("KESTRELWARD_HOME", home.c_str(), 1);
  if (const std::string problem = kw::agent::PrepareAgentHome(home); !problem.empty()) {
    std::fprintf(stderr, "ReplayBenchmark: %s\n", problem.c_str());
    std::exit(1);
  }
  kw::platform::ScopedHostRoot host(root);
  const kw::platform::ScopedNoNameLookups noLookups;  // as the replay runs
  const kw::platform::ReadCache::Scope readCache;
  auto tree = kw::agent::MakeHostAgentTree(kw::agent::DefaultAgentConfiguration(), home,
                                           [](const std::string&) {});
  *order = tree->PrepareReplay();
  tree->Preflight();
  std::map<std::string, Clock::duration> times;
  for (long cycle = 0; cycle < cycles; ++cycle) {
    const std::string line = Step(plan, root);
    if (line.empty()) break;
    kw::platform::ProcessClock::SetVirtualSeconds(std::stoll(line.substr(line.find(' ') + 1)));
    kw::platform::ReadCache::Refresh();
    const kw::platform::TcpTableSnapshot oneTcpTable;  // as the replay's cycle holds one
    for (size_t i = 0; i < order->size(); ++i) {
      const Clock::time_point start = Clock::now();
      tree->RunReplayCycle(i);
      times[(*order)[i]] += Clock::now() - start;
    }
  }
  kw::platform::ProcessClock::UseRealTime();
  ::unsetenv("KESTRELWARD_HOME");
  return times;
}

size_t ReadAll(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  char chunk[65536];
  size_t total = 0;
  ssize_t got;
  while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0) total += static_cast<size_t>(got);
  ::close(descriptor);
  return total;
}

template <class Visit>
void ForEachEntry(const std::string& path, Visit visit) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] != '.') visit(entry->d_name);
  }
  ::closedir(directory);
}

// The least one cycle reads, by plain code: every process's executable
// link, status and descriptor links; the TCP tables, IP statistics,
// accounts, login records and memory figures; the entries of the watched
// folders and locations.
size_t PlainCycle(const std::string& root, const std::vector<std::string>& folders) {
  size_t bytes = 0;
  char target[4096];
  ForEachEntry(root + "/proc", [&](const char* name) {
    if (name[0] < '0' || name[0] > '9') return;
    const std::string process = root + "/proc/" + name;
    bytes += static_cast<size_t>(std::max<ssize_t>(0, ::readlink((process + "/exe").c_str(), target, sizeof target)));
    bytes += ReadAll(process + "/status");
    ForEachEntry(process + "/fd", [&](const char* fd) {
      bytes += static_cast<size_t>(std::max<ssize_t>(0, ::readlink((process + "/fd/" + fd).c_str(), target, sizeof target)));
    });
  });
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/snmp", "/etc/passwd",
                           "/var/run/utmp", "/proc/meminfo"}) {
    bytes += ReadAll(root + file);
  }
  for (const std::string& folder : folders) {
    ForEachEntry(root + folder, [&](const char* name) { bytes += std::strlen(name); });
  }
  return bytes;
}

Clock::duration PlainReference(const fs::path& work, const std::string& plan, long cycles) {
  const std::string root = (work / "root-plain").string();
  fs::create_directories(root);
  const kw::agent::AgentConfiguration configuration = kw::agent::DefaultAgentConfiguration();
  std::vector<std::string> folders = configuration.folders;
  folders.insert(folders.end(), configuration.locations.begin(), configuration.locations.end());
  Clock::duration time{};
  size_t bytes = 0;
  for (long cycle = 0; cycle < cycles; ++cycle) {
    if (Step(plan, root).empty()) break;
    const Clock::time_point start = Clock::now();
    bytes += PlainCycle(root, folders);
    time += Clock::now() - start;
  }
  if (bytes == 0) std::fprintf(stderr, "ReplayBenchmark: the plain reference read nothing\n");
  return time;
}

long Option(int argc, char** argv, const std::string& name, long fallback) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return std::atol(argv[i] + prefix.size());
  }
  return fallback;
}

struct Run {
  fs::path work;
  std::string plan;
  long cycles = 0;
  long leafCycles = 0;
  kw::agent::ReplayStats stats;
  std::vector<std::string> order;
  std::map<std::string, Clock::duration> byMonitor;
};

Run& TheRun() {
  static Run run;
  return run;
}

// Each measurement is one long run; its time per iteration is set to the
// time of one cycle, so that the reporter compares cycles.
void Replay(benchmark::State& state) {
  Run& run = TheRun();
  for (auto _ : state) {
    run.stats = ReplayWhole(run.work, run.plan, run.cycles);
    const double n = static_cast<double>(run.stats.cycles);
    const double monitors = Seconds(run.stats.leaves + run.stats.aggregation);
    state.SetIterationTime(monitors / n);
    state.counters["cycles/s"] = n / monitors;
    state.counters["cycles/s with step"] = n / (monitors + Seconds(run.stats.step));
  }
}

void ReplayByMonitor(benchmark::State& state) {
  Run& run = TheRun();
  for (auto _ : state) {
    run.byMonitor = ReplayByMonitor(run.work, run.plan, run.leafCycles, &run.order);
    Clock::duration total{};
    for (const auto& [name, time] : run.byMonitor) total += time;
    state.SetIterationTime(Seconds(total) / static_cast<double>(run.leafCycles));
  }
}

void PlainReads(benchmark::State& state) {
  Run& run = TheRun();
  for (auto _ : state) {
    state.SetIterationTime(Seconds(PlainReference(run.work, run.plan, run.leafCycles)) /
                           static_cast<double>(run.leafCycles));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Run& run = TheRun();
  run.cycles = Option(argc, argv, "cycles", 10000);
  run.leafCycles = Option(argc, argv, "leaf-cycles", 1000);
  run.work = fs::temp_directory_path() / ("kw-replay-bench-" + std::to_string(::getpid()));
  fs::create_directories(run.work);
  std::fprintf(stderr, "Writing the host and its history...\n");
  run.plan = MakePlan(run.work, std::max(run.cycles, run.leafCycles));

  benchmark::RegisterBenchmark("Replay/whole", Replay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Replay/by-monitor", ReplayByMonitor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Replay/plain-reads", PlainReads)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  RatioReporter reporter(RatioReporter::kRealTime);
  // Our own options are not the library's.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cycles=", 9) != 0 && std::strncmp(argv[i], "--leaf-cycles=", 14) != 0) {
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  RunBenchmarks(count, arguments.data(), reporter);

  const kw::agent::ReplayStats& stats = run.stats;
  if (stats.cycles > 0) {
    const double n = static_cast<double>(stats.cycles);
    const double monitors = Seconds(stats.leaves + stats.aggregation);
    std::printf("\nreplay of %llu cycles (300 processes, 50 sockets, 40 users, 5000 files)\n",
                static_cast<unsigned long long>(stats.cycles));
    std::printf("  cycles per second, without the step: %8.1f   (target >= 200)\n", n / monitors);
    std::printf("  cycles per second, step included:    %8.1f\n", n / (monitors + Seconds(stats.step)));
    std::printf("  per cycle: step %.3f ms, leaves %.3f ms, aggregation %.3f ms\n",
                Seconds(stats.step) * 1e3 / n, Seconds(stats.leaves) * 1e3 / n,
                Seconds(stats.aggregation) * 1e3 / n);
  }
  if (!run.byMonitor.empty()) {
    std::printf("\nper monitor over %ld cycles (ms per cycle)\n", run.leafCycles);
    for (const std::string& name : run.order) {
      std::printf("  %-28s %8.3f\n", name.c_str(),
                  Seconds(run.byMonitor.at(name)) * 1e3 / static_cast<double>(run.leafCycles));
    }
  }
  const double ratio = reporter.Ratio("Replay/by-monitor/iterations:1/manual_time",
                                      "Replay/plain-reads/iterations:1/manual_time");
  if (ratio > 0) std::printf("\nmonitors of one cycle / plain reads of one cycle: %.2f\n", ratio);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(run.work, ignored);
  return 0;
}
