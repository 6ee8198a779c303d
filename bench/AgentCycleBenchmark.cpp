// One cycle of the agent's nine default leaves on this machine, after their
// baselines, in the same run as the same observations made by the standard
// tools (ps, ss, ls of the folders and locations, getent, who, /proc
// reads). The leaves' reverse lookups of remote addresses are timed apart,
// as the tools make none.
// Run niced: nice -n 19 ./AgentCycleBenchmark

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "agent/AgentConfiguration.h"
#include "agent/HostAgentTree.h"
#include "bench/RatioReporter.h"
#include "monitoring/NetworkServicesProvider.h"
#include "platform/ProcessIdentity.h"

namespace {

using kw::bench::RatioReporter;

size_t ReadCommand(const std::string& command) {
  FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) return 0;
  char chunk[65536];
  size_t total = 0;
  while (size_t got = std::fread(chunk, 1, sizeof chunk, output)) total += got;
  ::pclose(output);
  return total;
}

// The tools' command for what the default leaves observe.
std::string ToolsCommand() {
  const kw::agent::AgentConfiguration configuration = kw::agent::DefaultAgentConfiguration();
  const std::string home = kw::platform::UserHome().value_or("/");
  std::string listings;
  for (const auto* paths : {&configuration.folders, &configuration.locations}) {
    for (const std::string& path : *paths) {
      listings += " '" + kw::agent::ExpandUserPath(path, home) + "'";
    }
  }
  return "{ ps -eo user:32,comm; ss -tlnpH; ss -tnpH; ls -1a" + listings +
         "; getent passwd; who; cat /proc/meminfo /proc/net/snmp; } 2>/dev/null";
}

void LeavesCycle(benchmark::State& state) {
  auto tree = kw::agent::MakeHostAgentTree(kw::agent::DefaultAgentConfiguration(), "",
                                           [](const std::string&) {});
  tree->Preflight();
  tree->RunOnce();  // the baselines
  for (auto _ : state) benchmark::DoNotOptimize(tree->RunOnce());
}

void ReverseLookups(benchmark::State& state) {
  kw::NetworkServicesProvider provider;
  for (auto _ : state) benchmark::DoNotOptimize(provider.Get("TCP Established Sockets"));
}

void Tools(benchmark::State& state) {
  const std::string command = ToolsCommand();
  for (auto _ : state) benchmark::DoNotOptimize(ReadCommand(command));
}

}  // namespace

int main(int argc, char** argv) {
  // The leaves' logs go to a home of this run.
  const std::string home = std::filesystem::temp_directory_path() / "kw-cycle-bench";
  std::filesystem::create_directories(home);
  ::setenv("KESTRELWARD_HOME", home.c_str(), 1);
  benchmark::RegisterBenchmark("Cycle/leaves", LeavesCycle)->UseRealTime();
  benchmark::RegisterBenchmark("Cycle/established-with-lookups", ReverseLookups)->UseRealTime();
  benchmark::RegisterBenchmark("Cycle/tools", Tools)->UseRealTime();
  RatioReporter reporter(RatioReporter::kRealTime);
  RunBenchmarks(argc, argv, reporter);
  const double leaves = reporter.TimeOf("Cycle/leaves/real_time");
  const double lookups = reporter.TimeOf("Cycle/established-with-lookups/real_time");
  const double tools = reporter.TimeOf("Cycle/tools/real_time");
  std::printf("\nagent cycle / tools time ratio (real time; target <= 1.00)\n");
  std::printf("  nine leaves vs the tools:                 %.2f\n",
              reporter.Ratio("Cycle/leaves/real_time", "Cycle/tools/real_time"));
  std::printf("  \"TCP Established Sockets\" with lookups:   %.3f ms (apart)\n", lookups / 1e6);
  if (tools > 0) {
    std::printf("  nine leaves less that item vs the tools:  %.2f\n", (leaves - lookups) / tools);
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
