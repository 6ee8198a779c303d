// The host providers against the system's own tools, in one run:
//   "Processes" (path and owner of every process) against `ps -eo user:32,exe`;
//   "TCP Established Sockets" with process names, with 200 loopback
//   connections held open, against `ss -tanp`.
// The tools' whole output is read, as the providers' whole lists are made.
// Run niced: nice -n 19 ./HostProvidersBenchmark

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/NetworkServicesProvider.h"

namespace {

using kw::bench::RatioReporter;

// The whole standard output of command.
size_t ReadCommand(const char* command) {
  FILE* output = ::popen(command, "r");
  if (output == nullptr) return 0;
  char chunk[65536];
  size_t total = 0;
  while (size_t got = std::fread(chunk, 1, sizeof chunk, output)) total += got;
  ::pclose(output);
  return total;
}

// count connections over loopback, both ends held open while it lives.
class LoopbackConnections {
 public:
  explicit LoopbackConnections(int count) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, count);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    for (int i = 0; i < count; ++i) {
      const int client = ::socket(AF_INET, SOCK_STREAM, 0);
      if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        continue;
      }
      descriptors_.push_back(client);
      descriptors_.push_back(::accept(listener_, nullptr, nullptr));
    }
  }
  ~LoopbackConnections() {
    for (int descriptor : descriptors_) ::close(descriptor);
    ::close(listener_);
  }
  size_t Count() const { return descriptors_.size() / 2; }

 private:
  int listener_ = -1;
  std::vector<int> descriptors_;
};

void ProcessesItem(benchmark::State& state) {
  kw::EnvironmentInformationProvider provider;
  for (auto _ : state) benchmark::DoNotOptimize(provider.Get("Processes"));
}

void ProcessesPs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadCommand("ps -eo user:32,exe"));
}

void EstablishedItem(benchmark::State& state) {
  LoopbackConnections connections(200);
  kw::NetworkServicesProvider provider;
  for (auto _ : state) benchmark::DoNotOptimize(provider.Get("TCP Established Sockets"));
  state.counters["connections"] = static_cast<double>(connections.Count());
}

void EstablishedSs(benchmark::State& state) {
  LoopbackConnections connections(200);
  for (auto _ : state) benchmark::DoNotOptimize(ReadCommand("ss -tanp"));
  state.counters["connections"] = static_cast<double>(connections.Count());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Processes/item", ProcessesItem)->UseRealTime();
  benchmark::RegisterBenchmark("Processes/ps", ProcessesPs)->UseRealTime();
  benchmark::RegisterBenchmark("Established/item", EstablishedItem)->UseRealTime();
  benchmark::RegisterBenchmark("Established/ss", EstablishedSs)->UseRealTime();
  RatioReporter reporter(RatioReporter::kRealTime);
  RunBenchmarks(argc, argv, reporter);
  std::printf("\nprovider / tool time ratio (real time; target <= 1.00)\n");
  std::printf("  Processes vs ps -eo user:32,exe:           %.2f\n",
              reporter.Ratio("Processes/item/real_time", "Processes/ps/real_time"));
  std::printf("  TCP Established Sockets vs ss -tanp (200): %.2f\n",
              reporter.Ratio("Established/item/real_time", "Established/ss/real_time"));
  benchmark::Shutdown();
  return 0;
}
