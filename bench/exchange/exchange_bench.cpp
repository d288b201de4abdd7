// Request round trips per second: a program "begin; commit;" (two requests,
// each a message out and a reply back) run to its end through the exported
// API. A "dataserver serve" process on a scratch folder is reached over
// loopback TCP and over the shared-memory transport, beside a raw echo of a
// message of the same size between two processes over loopback TCP and
// over a pair of pipes. Each runs once on an idle machine and once under a
// load of twice as many busy processes as processors, made by the run
// itself and ended with each measurement. For reference, the same program
// to a dataserver in a thread of this process over TCP, and in-process. At
// the end the run prints, for each load, the cost of a request over TCP
// against the raw echo, and of ipc against TCP and against the pipes.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/served/iteration_times.h"
#include "bench/served/served_data_folder.h"
#include "dataserver/tests/server_process.h"

namespace {

constexpr int kRequestsPerProgram = 2;
constexpr std::size_t kMessageBytes = 52;  // a transaction request with its frame

// Busy processes, twice as many as the processors, for as long as the
// object lives; each also ends by itself after a while, and with this one.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    const unsigned processes = 2 * std::max(1u, std::thread::hardware_concurrency());
    const pid_t parent = getpid();
    for (unsigned i = 0; i < processes; ++i) {
      const pid_t child = fork();
      if (child < 0) std::abort();
      if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
        }
        _exit(0);
      }
      children_.push_back(child);
    }
    // Let them all reach a processor before the measurement starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Load() {
    for (pid_t child : children_) kill(child, SIGKILL);
    for (pid_t child : children_) waitpid(child, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> children_;
};

constexpr const char* kLoadNames[] = {"idle", "loaded"};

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
void transaction_loop(benchmark::State& state, const char* host, bool loaded = false) {
  fixture();
  CLHandle h = 0;
  if (CLInit(&h, host, "op1", "pw1", "") != 0) {
    state.SkipWithError("the login failed");
    return;
  }
  const Load load(loaded);
  for (auto _ : state) {
    if (CLSend(h, "begin; commit;", -1) != 0 || CLExec(h) != 0) {
      state.SkipWithError("the program was not accepted");
      break;
    }
    // Waits inside the engine as a program reading its results does; a
    // loop of CLState calls would keep a processor busy itself.
    if (CLGetItem(h, -1, nullptr, nullptr, nullptr, nullptr, nullptr) != -2) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequestsPerProgram);
  CLEnd(h);
}

void BM_BeginCommitTcp(benchmark::State& state) { transaction_loop(state, "AcquaTcp"); }
void BM_BeginCommitInProcess(benchmark::State& state) { transaction_loop(state, "AcquaMem"); }
void BM_BeginCommitProcessTcp(benchmark::State& state, bool loaded) {
  transaction_loop(state, "AcquaProcess", loaded);
}
void BM_BeginCommitProcessIpc(benchmark::State& state, bool loaded) { transaction_loop(state, "AcquaIpc", loaded); }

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

// Echoes each message of in back to out until the stream ends, then ends
// the process.
[[noreturn]] void echo_and_exit(int in, int out) {
  std::uint8_t buffer[kMessageBytes];
  while (read_all(in, buffer, sizeof buffer))
    if (write(out, buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) break;
  _exit(0);
}

// Two messages out and back per iteration, as one program of two requests.
void exchange_loop(benchmark::State& state, int out, int in) {
  std::uint8_t buffer[kMessageBytes] = {};
  for (auto _ : state)
    for (int i = 0; i < kRequestsPerProgram; ++i)
      if (write(out, buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer) ||
          !read_all(in, buffer, sizeof buffer))
        std::abort();
  state.SetItemsProcessed(state.iterations() * kRequestsPerProgram);
}

// A forked child echoes over loopback TCP.
void BM_RawEchoTcp(benchmark::State& state, bool loaded) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    echo_and_exit(peer, peer);
  }
  close(listener);
  const int fd = loopback_socket();
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  {
    const Load load(loaded);
    exchange_loop(state, fd, fd);
  }
  close(fd);
  waitpid(child, nullptr, 0);
}

// The least a round trip to another process costs: a forked child echoes
// each message back over a second pipe.
void BM_PipePingPong(benchmark::State& state, bool loaded) {
  int out[2], back[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(back, O_CLOEXEC) != 0) std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(out[1]);
    close(back[0]);
    echo_and_exit(out[0], back[1]);
  }
  close(out[0]);
  close(back[1]);
  {
    const Load load(loaded);
    exchange_loop(state, out[1], back[0]);
  }
  // The child ends at the end of its input.
  close(out[1]);
  close(back[0]);
  waitpid(child, nullptr, 0);
}

std::string measured(const char* function, int loaded) { return std::string(function) + "/" + kLoadNames[loaded]; }

void register_benchmarks() {
  using Measured = void (*)(benchmark::State&, bool);
  const std::pair<const char*, Measured> under_both_loads[] = {
      {"BM_RawEchoTcp", &BM_RawEchoTcp},
      {"BM_PipePingPong", &BM_PipePingPong},
      {"BM_BeginCommitProcessTcp", &BM_BeginCommitProcessTcp},
      {"BM_BeginCommitProcessIpc", &BM_BeginCommitProcessIpc},
  };
  for (int loaded : {0, 1})
    for (const auto& [name, function] : under_both_loads)
      benchmark::RegisterBenchmark(measured(name, loaded).c_str(), function, loaded != 0)
          ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_BeginCommitTcp", &BM_BeginCommitTcp)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_BeginCommitInProcess", &BM_BeginCommitInProcess)->Unit(benchmark::kMicrosecond);
}

// Per load: a request over TCP against the raw echo, and ipc against TCP
// to the same server process and against the pipes.
void print_ratios(const bench::IterationTimes& times) {
  for (int loaded : {0, 1}) {
    const auto raw = times.seconds(measured("BM_RawEchoTcp", loaded));
    const auto pipe = times.seconds(measured("BM_PipePingPong", loaded));
    const auto tcp = times.seconds(measured("BM_BeginCommitProcessTcp", loaded));
    const auto ipc = times.seconds(measured("BM_BeginCommitProcessIpc", loaded));
    const char* load = kLoadNames[loaded];
    if (tcp && raw && *raw > 0)
      std::printf("%s: tcp %.1f us per request, %.2fx the raw echo between processes (%.1f us)\n", load,
                  *tcp / kRequestsPerProgram * 1e6, *tcp / *raw, *raw / kRequestsPerProgram * 1e6);
    if (ipc && tcp && *tcp > 0)
      std::printf("%s: ipc %.1f us per request, %.2fx tcp to the same server process\n", load,
                  *ipc / kRequestsPerProgram * 1e6, *ipc / *tcp);
    if (ipc && pipe && *pipe > 0)
      std::printf("%s: ipc against a pipe ping-pong between two processes (%.1f us): %.2fx\n", load,
                  *pipe / kRequestsPerProgram * 1e6, *ipc / *pipe);
  }
  double average[3] = {};
  if (getloadavg(average, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", average[0], average[1], average[2]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3", interleaved = "--benchmark_enable_random_interleaving=true";
  for (std::string* flag : {&repetitions, &interleaved}) {
    const std::string name = flag->substr(0, flag->find('='));
    bool given = false;
    for (const char* a : args) given = given || std::string(a).starts_with(name);
    if (!given) args.push_back(flag->data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  register_benchmarks();
  return bench::run_and_compare(count, args.data(), print_ratios);
}
