// Connect + login + close per second: CLInit with a host and CLEnd, over
// loopback TCP (a host file line names a dataserver serving in a thread of
// this process) and in-process (no host file line; the engine's own
// dataserver over the data folder). One extra session without a host keeps
// the engine started, so each iteration measures the connection alone.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dataserver/server/server_context.h"
#include "dataserver/server/tcp_server.h"
#include "dataserver/server/user_admin.h"

namespace {

struct Fixture {
  Fixture() {
    char tmpl[] = "/tmp/brenvox-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root / "system");
    setenv("BRENVOX_SYSTEM_DIR", (root / "system").c_str(), 1);
    const std::string data = (root / "data").string();
    setenv("BRENVOX_DATA_DIR", data.c_str(), 1);
    std::string error;
    if (!dataserver::init_data_folder(data, "op1", "pw1", &error)) std::abort();
    dataserver::ServerSettings settings;
    settings.log_connections = false;
    server = dataserver::ServerContext::open(data, settings, &error);
    tcp = dataserver::TcpServer::listen(*server, "127.0.0.1", 0, &error);
    if (!server || !tcp) std::abort();
    stop_fd = eventfd(0, EFD_CLOEXEC);
    serving = std::thread([this] { tcp->run(stop_fd); });
    std::filesystem::current_path(root);
    std::ofstream(root / "hosts.cl1") << "AcquaTcp:tcp:127.0.0.1:" << tcp->port() << "\n";
    CLInit(&keeper, "", "bench", "", "");
  }
  ~Fixture() {
    CLEnd(keeper);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stop_fd, &one, sizeof one);
    serving.join();
    close(stop_fd);
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unique_ptr<dataserver::ServerContext> server;
  std::unique_ptr<dataserver::TcpServer> tcp;
  int stop_fd = -1;
  std::thread serving;
  CLHandle keeper = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void login_loop(benchmark::State& state, const char* host) {
  fixture();
  for (auto _ : state) {
    CLHandle h = 0;
    if (CLInit(&h, host, "op1", "pw1", "") != 0) {
      state.SkipWithError("the login failed");
      break;
    }
    CLEnd(h);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConnectLoginCloseTcp(benchmark::State& state) { login_loop(state, "AcquaTcp"); }
void BM_ConnectLoginCloseInProcess(benchmark::State& state) { login_loop(state, "AcquaMem"); }
BENCHMARK(BM_ConnectLoginCloseTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectLoginCloseInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
