// Probing closed ports on 127.0.0.1: 1,000 one-address scans through Scanner
// (SetPort to each port) against a plain nonblocking connect loop (socket,
// connect, poll, SO_ERROR, close) over the same ports. Prints the ratio
// Scanner / plain loop.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "monitoring/Scanner.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// Number of distinct closed ports gathered, so each benchmark iteration makes 1,000 probes.
constexpr int kPorts = 1000;
constexpr int kLoopback = 0x7f000000;

// Builds an IPv4 loopback address with the port in network byte order; port 0 lets bind choose a
// free port.
sockaddr_in LoopbackAddress(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Ports that were bound and closed again: nobody listens on them.
const std::vector<unsigned short>& ClosedPorts() {
  // Gathered once, on the first call; main makes that call before any benchmark runs, so the
  // gathering is never timed.
  static const std::vector<unsigned short> ports = [] {
    std::vector<unsigned short> found;
    std::vector<int> held;
    // Every socket stays bound until the loop ends, so each bind to port 0 receives a port not
    // already held. Closing them all afterwards leaves 1,000 distinct ports with no listener.
    for (int i = 0; i < kPorts; ++i) {
      const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = LoopbackAddress(0);
      bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      socklen_t length = sizeof(address);
      getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
      found.push_back(ntohs(address.sin_port));
      held.push_back(descriptor);
    }
    for (int descriptor : held) close(descriptor);
    return found;
  }();
  return ports;
}

class ProbingScanner : public kw::Scanner {
 public:
  ProbingScanner() : Scanner(kLoopback, kLoopback + 1) {}
};

void BM_Scanner(benchmark::State& state) {
  for (auto _ : state) {
    for (unsigned short port : ClosedPorts()) {
      // A new scanner per port puts construction into each probe, just as the plain loop opens a
      // fresh socket per port.
      ProbingScanner scanner;
      scanner.SetPort(port);
      scanner.Scan();
      benchmark::DoNotOptimize(scanner.GetResults().Count());
    }
  }
}
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond);

void BM_PlainConnect(benchmark::State& state) {
  for (auto _ : state) {
    for (unsigned short port : ClosedPorts()) {
      // The nonblocking connect returns at once. poll then waits up to 5000 ms for the socket to
      // turn writable, which happens once the connect attempt settles, and SO_ERROR holds its
      // outcome.
      const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in address = LoopbackAddress(port);
      connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      pollfd wait{descriptor, POLLOUT, 0};
      poll(&wait, 1, 5000);
      int error = 0;
      socklen_t length = sizeof(error);
      getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
      benchmark::DoNotOptimize(error);
      close(descriptor);
    }
  }
}
BENCHMARK(BM_PlainConnect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ClosedPorts();
  RatioReporter reporter(RatioReporter::kRealTime);
  RunBenchmarks(argc, argv, reporter);
  const double ratio = reporter.Ratio("BM_Scanner", "BM_PlainConnect");
  // Only a positive ratio is printed.
  if (ratio > 0) std::printf("1,000 closed ports: Scanner / plain connect loop = %.2f\n", ratio);
  return 0;
}
