// Request round trips per second: a program "begin; commit;" (two requests,
// each a message out and a reply back) run to its end through the exported
// API over loopback TCP, to a dataserver serving in a thread of this
// process, and in-process; beside it a raw echo of a message of the same
// size over loopback TCP between two threads, and over a pair of pipes
// between two processes. A "dataserver serve" process on the same folder is
// reached both over loopback TCP and over the shared-memory transport. At
// the end the run prints the cost of one request against one raw round
// trip, and of ipc against TCP to the same server process and against the
// pipe ping-pong.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/served/iteration_times.h"
#include "bench/served/served_data_folder.h"
#include "dataserver/tests/server_process.h"

namespace {

constexpr int kRequestsPerProgram = 2;
constexpr std::size_t kMessageBytes = 52;  // a transaction request with its frame

std::string ipc_service() { return "BenchIpc" + std::to_string(getpid()); }

// The server process and the hosts-file lines that name it.
struct Fixture {
  Fixture() : process(folder.data_dir(), {"--ipc", ipc_service()}) {
    if (process.port() == 0) std::abort();
    std::ofstream("hosts.cl1", std::ios::app) << "AcquaIpc:ipc:\\n" << ipc_service() << "\n"
                                              << "AcquaProcess:tcp:127.0.0.1:" << process.port() << "\n";
  }
  bench::ServedDataFolder folder;
  dataserver::testing::ServerProcess process;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Each benchmark logs in on its own session and ends it after, so that no
// other connection's driver is polled beside the one measured.
void transaction_loop(benchmark::State& state, const char* host) {
  fixture();
  CLHandle h = 0;
  if (CLInit(&h, host, "op1", "pw1", "") != 0) {
    state.SkipWithError("the login failed");
    return;
  }
  for (auto _ : state) {
    if (CLSend(h, "begin; commit;", -1) != 0 || CLExec(h) != 0) {
      state.SkipWithError("the program was not accepted");
      break;
    }
    int16_t r;
    while ((r = CLState(h)) == CL_RUNNING) {
    }
    if (r != CL_ENDED) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequestsPerProgram);
  CLEnd(h);
}

void BM_BeginCommitTcp(benchmark::State& state) { transaction_loop(state, "AcquaTcp"); }
void BM_BeginCommitInProcess(benchmark::State& state) { transaction_loop(state, "AcquaMem"); }
void BM_BeginCommitProcessTcp(benchmark::State& state) { transaction_loop(state, "AcquaProcess"); }
void BM_BeginCommitProcessIpc(benchmark::State& state) { transaction_loop(state, "AcquaIpc"); }

// Reads exactly n bytes; false at the end of the stream.
bool read_all(int fd, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

int loopback_socket() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// Two messages out and back per iteration, as one program of two requests.
void BM_RawEchoTcp(benchmark::State& state) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    std::abort();
  std::thread echo([listener] {
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::uint8_t buffer[kMessageBytes];
    while (read_all(peer, buffer, sizeof buffer))
      if (write(peer, buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) break;
    close(peer);
  });
  const int fd = loopback_socket();
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  std::uint8_t buffer[kMessageBytes] = {};
  for (auto _ : state)
    for (int i = 0; i < kRequestsPerProgram; ++i)
      if (write(fd, buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer) ||
          !read_all(fd, buffer, sizeof buffer))
        std::abort();
  state.SetItemsProcessed(state.iterations() * kRequestsPerProgram);
  close(fd);
  echo.join();
  close(listener);
}

// The least a round trip to another process costs: a forked child echoes
// each message back over a second pipe.
void BM_PipePingPong(benchmark::State& state) {
  int out[2], back[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(back, O_CLOEXEC) != 0) std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(out[1]);
    close(back[0]);
    std::uint8_t buffer[kMessageBytes];
    while (read_all(out[0], buffer, sizeof buffer))
      if (write(back[1], buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) break;
    _exit(0);
  }
  close(out[0]);
  close(back[1]);
  std::uint8_t buffer[kMessageBytes] = {};
  for (auto _ : state)
    for (int i = 0; i < kRequestsPerProgram; ++i)
      if (write(out[1], buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer) ||
          !read_all(back[0], buffer, sizeof buffer))
        std::abort();
  state.SetItemsProcessed(state.iterations() * kRequestsPerProgram);
  // The child ends at the end of its input.
  close(out[1]);
  close(back[0]);
  waitpid(child, nullptr, 0);
}

BENCHMARK(BM_RawEchoTcp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipePingPong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginCommitTcp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginCommitInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginCommitProcessTcp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginCommitProcessIpc)->Unit(benchmark::kMicrosecond);

// The cost of one request against one raw loopback round trip.
void print_ratios(const bench::IterationTimes& times) {
  const auto raw = times.seconds("BM_RawEchoTcp");
  if (!raw || *raw <= 0) return;
  for (const char* name :
       {"BM_BeginCommitTcp", "BM_BeginCommitInProcess", "BM_BeginCommitProcessTcp", "BM_BeginCommitProcessIpc"}) {
    const auto it = times.seconds(name);
    if (!it) continue;
    std::printf("%s: %.1f us per request, %.2fx the raw loopback round trip (%.1f us)\n", name,
                *it / kRequestsPerProgram * 1e6, *it / *raw, *raw / kRequestsPerProgram * 1e6);
  }
  const auto ipc = times.seconds("BM_BeginCommitProcessIpc");
  const auto tcp = times.seconds("BM_BeginCommitProcessTcp");
  const auto pipe = times.seconds("BM_PipePingPong");
  if (ipc && tcp && *tcp > 0)
    std::printf("ipc against tcp to the same server process: %.2fx the time per request\n", *ipc / *tcp);
  if (ipc && pipe && *pipe > 0)
    std::printf("ipc request against a pipe ping-pong between two processes (%.1f us): %.2fx\n",
                *pipe / kRequestsPerProgram * 1e6, *ipc / *pipe);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, print_ratios); }
