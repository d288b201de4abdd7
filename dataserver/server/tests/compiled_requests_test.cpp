// Requests that the engine really compiles cross to a big-endian dataserver
// and arrive as they left. Every golden server script runs through dalrun's
// own loop against the in-process dataserver; each request is taken at the
// channel, converted by the engine for a peer of the other order, read by
// the server's big-endian reader, and compared with what was sent: packed
// statements tree by tree and node by node, other requests byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/peer_byte_order.h"
#include "dataserver/tests/client_folders.h"
#include "engine/api/cl/engine_attach.h"
#include "engine/net/mem/inprocess_server.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/tests/statement_difference.h"
#include "tools/dalrun/dalrun.h"
#include "platform/os/tests/beside_this_program.h"

namespace {

namespace fs = std::filesystem;
using namespace brenvox::wire;
using Bytes = std::vector<std::uint8_t>;
using dataserver::testing::ClientFolders;
using dataserver::testing::Transport;

constexpr std::size_t t = kMessageTransportBytes;
const char* const kDatabase = "water";
const char* const kAdministrator = "op1";

// Shared with every channel, which may outlive the capture.
using RequestList = std::shared_ptr<std::vector<Bytes>>;

// The server end of a channel that keeps a copy of every request after the
// login before it hands the request on.
class CapturingPeer final : public brenvox::net::InprocessPeer {
 public:
  CapturingPeer(std::unique_ptr<brenvox::net::InprocessPeer> inner, RequestList requests)
      : inner_(std::move(inner)), requests_(std::move(requests)) {}
  void deliver(bool out_of_band, std::span<const std::uint8_t> message) override {
    if (!out_of_band) {
      if (logged_in_) requests_->emplace_back(message.begin(), message.end());
      logged_in_ = true;
    }
    inner_->deliver(out_of_band, message);
  }
  const std::vector<std::uint8_t>* front(bool out_of_band) const override { return inner_->front(out_of_band); }
  void pop(bool out_of_band) override { inner_->pop(out_of_band); }
  bool closed() const override { return inner_->closed(); }
  void poll() override { inner_->poll(); }

 private:
  std::unique_ptr<brenvox::net::InprocessPeer> inner_;
  RequestList requests_;
  bool logged_in_ = false;
};

// Stands in front of the engine's in-process dataserver while it lives.
class RequestCapture final : public brenvox::net::InprocessServer {
 public:
  explicit RequestCapture(RequestList requests) : requests_(std::move(requests)) {
    EXPECT_EQ(brenvox::engine_attach_lazily(), 0);
    server_ = brenvox::net::inprocess_server();
    brenvox::net::set_inprocess_server(this);
  }
  ~RequestCapture() override { brenvox::net::set_inprocess_server(server_); }
  std::unique_ptr<brenvox::net::InprocessPeer> connect() override {
    auto inner = server_ ? server_->connect() : nullptr;
    if (!inner) return nullptr;
    return std::make_unique<CapturingPeer>(std::move(inner), requests_);
  }

 private:
  RequestList requests_;
  brenvox::net::InprocessServer* server_ = nullptr;
};

// The request read as the server reads a packed statement; false for a
// request that is not one.
bool read_statement(const Bytes& framed, brenvox::StatementRecord& statement) {
  const std::uint32_t base = load_u32(&framed[kRequestBaseOffset], host_order());
  return base >= t && read_packed_statement(framed.data(), framed.size(), base - static_cast<std::uint32_t>(t),
                                            host_order(), statement) == 0;
}

std::string first_byte_difference(const Bytes& expected, const Bytes& actual) {
  if (expected.size() != actual.size())
    return "length " + std::to_string(expected.size()) + " against " + std::to_string(actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(expected[i]) + " against " + std::to_string(actual[i]);
  return {};
}

// How the request (as sent, after the transport area) differs once it has
// crossed to a big-endian server; empty when it arrives as it left.
std::string round_trip_difference(const Bytes& message) {
  Bytes framed(t, 0);
  framed.insert(framed.end(), message.begin(), message.end());
  if (framed.size() < kRequestFormOffset + 1) return "shorter than a request header";
  Bytes on_wire = framed;
  if (!convert_request(on_wire, PeerOrderCodec(PeerOrderCodec::Direction::to_peer)))
    return "the engine's conversion refused it";
  Bytes received(on_wire.begin() + t, on_wire.end());
  if (!dataserver::request_from_big_endian(received)) return "the server's big-endian reader refused it";
  Bytes arrived(t, 0);
  arrived.insert(arrived.end(), received.begin(), received.end());

  brenvox::StatementRecord sent;
  if (!read_statement(framed, sent)) return first_byte_difference(framed, arrived);
  brenvox::StatementRecord read;
  if (!read_statement(arrived, read)) return "the packed statement no longer reads";
  return brenvox::test_trees::statement_difference(sent, read);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// dalrun's run of the script as the administrator, its output discarded.
void run_script(const fs::path& script) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  ASSERT_NE(sink, nullptr);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(sink), STDOUT_FILENO);
  std::string args[] = {"dalrun", "--host", "Acqua", "--user", kAdministrator, "--password", "pw1", script.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  dalrun_main(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::fclose(sink);
}

std::vector<std::string> golden_server_scripts() {
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(::brenvox::testing::beside_this_program(GOLDEN_DAL_DIR)))
    if (entry.path().extension() == ".dal" && entry.path().parent_path().filename() == "server")
      scripts.push_back(fs::relative(entry.path(), ::brenvox::testing::beside_this_program(GOLDEN_DAL_DIR)).string());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

class CompiledRequests : public ::testing::TestWithParam<std::string> {};

TEST_P(CompiledRequests, CrossToABigEndianServerAsTheyLeft) {
  const fs::path script = fs::path(::brenvox::testing::beside_this_program(GOLDEN_DAL_DIR)) / GetParam();
  ClientFolders folders;
  ASSERT_TRUE(folders.serve(Transport::inprocess));
  std::string error;
  ASSERT_TRUE(dataserver::load_fixture_into(folders.dir(), kDatabase, file_text(script.parent_path() / "fixture.txt"),
                                            kAdministrator, &error))
      << error;
  fs::path init = script;
  init.replace_extension(".init");
  if (fs::exists(init)) fs::copy_file(init, "initialize.dal");

  const RequestList captured = std::make_shared<std::vector<Bytes>>();
  {
    RequestCapture capture(captured);
    run_script(script);
  }
  const std::vector<Bytes> requests = *captured;
  ASSERT_FALSE(requests.empty()) << "nothing reached the server";
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const int kind = requests[i].size() > kRequestKindOffset - t ? requests[i][kRequestKindOffset - t] : -1;
    EXPECT_EQ(round_trip_difference(requests[i]), "") << GetParam() << ", request " << i + 1 << " of kind " << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenServerScripts, CompiledRequests, ::testing::ValuesIn(golden_server_scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
