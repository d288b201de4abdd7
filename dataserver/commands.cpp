// Command-line front of the dataserver.
#include "dataserver/commands.h"

#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/ipc_server.h"
#include "dataserver/accounts/password_input.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tcp_server.h"
#include "dataserver/accounts/user_admin.h"
#include "engine/net/ipc/ipc_protocol.h"
#include "engine/net/protocol_numbers.h"
#include "engine/net/tcp/tcp_address.h"
#include "engine/wire/service_type.h"

namespace dataserver {
namespace {

// Turns a command line into calls on the server's library and an exit status. run_command picks a
// handler by the first argument and hands it the rest; the handler checks the shape of its
// arguments, answers a wrong one with the usage text, and passes a failure through report, which
// prints it. The commands that need a password read it after that check. Serving differs: it sets
// up signals, the server context and the transports in a fixed order, then stays in the poll loop
// until that returns.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

int usage() {
  std::fprintf(stderr,
               "usage: dataserver init DIR --user NAME [--postgresql CONNINFO]\n"
               "       dataserver user add DIR NAME [--dba]\n"
               "       dataserver serve DIR [--tcp HOST:PORT [--port-file FILE] [--tcp-name NAME]] [--ipc NAME]\n"
               "                                   [--test-replies] [--peer-order big]\n"
               "       dataserver fixture DIR DATABASE FILE [--create USER]\n"
               "       dataserver password-rules DIR [--min-length N] [--min-digits N] [--valid-days N]\n"
               "passwords are read from standard input\n"
               "\n"
               "init --postgresql keeps the catalog and the databases in the PostgreSQL\n"
               "database CONNINFO names (libpq's connection string; its password is better\n"
               "kept in a libpq password file). That database must not hold a server\n"
               "catalog yet: a second server for it uses a copy of the first data folder.\n"
               "\n"
               "fixture loads tables and rows into a database (made first with --create,\n"
               "USER a server user who becomes its administrator). FILE is UTF-8 text:\n"
               "  table NAME [owner USER]      column NAME TYPE [not null]\n"
               "  key COLUMN                   row VALUE|VALUE|...   (\\N is NULL)\n"
               "TYPE: boolean smallint integer int8 tinyint smallfloat float date time\n"
               "timestamp char(N) varchar(N) decimal(P,S) money(P,S). Lines starting with #\n"
               "are comments. The whole file loads or nothing does.\n"
               "\n"
               "serve --tcp-name lists the TCP server under NAME to lookups on this machine.\n"
               "It then listens on the port NAME gives (PORT 0 or that port), on HOST\n"
               "127.0.0.1, localhost or 0.0.0.0, where local clients reach it.\n"
               "\n"
               "password-rules sets the rules every password set afterwards must hold (0:\n"
               "no rule). A login whose password is older than --valid-days days may read\n"
               "and change its own password, nothing else.\n");
  return kUsage;
}

// Prints its own message, so callers return kFailed directly instead of going through report.
bool read_password(std::string* password) {
  if (read_password_line(password)) return true;
  std::fprintf(stderr, "dataserver: no password on standard input\n");
  return false;
}

// The error text is looked at only when ok is false, so callers may pass an empty string on
// success.
int report(bool ok, const std::string& error) {
  if (ok) return kDone;
  std::fprintf(stderr, "dataserver: %s\n", error.c_str());
  return kFailed;
}

// Accepts three arguments, or five with --create in the fourth place. Without --create the user
// goes on as an empty string.
int cmd_fixture(const std::vector<std::string>& a) {
  if (a.size() != 3 && !(a.size() == 5 && a[3] == "--create")) return usage();
  FILE* f = std::fopen(a[2].c_str(), "rb");
  if (!f) return report(false, "cannot read " + a[2]);
  std::string text;
  char chunk[4096];
  // fread's count drives the loop, so a last, shorter chunk is appended at its real length and
  // zero bytes in the file are kept.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  std::string error;
  return report(load_fixture_into(a[0], a[1], text, a.size() == 5 ? a[4] : std::string(), &error), error);
}

// Takes DIR --user NAME, or the same followed by --postgresql CONNINFO; the options are matched by
// position, so their order is fixed.
int cmd_init(const std::vector<std::string>& a) {
  const bool postgresql = a.size() == 5 && a[3] == "--postgresql";
  if ((a.size() != 3 && !postgresql) || a[1] != "--user") return usage();
  std::string password, error;
  if (!read_password(&password)) return kFailed;
  const bool ok = postgresql ? init_postgresql_data_folder(a[0], a[2], password, a[4], &error)
                             : init_data_folder(a[0], a[2], password, &error);
  // explicit_bzero, because a plain memset of a string about to be destroyed may be optimized
  // away. It runs before the result is reported, so the password is wiped after a failed init too.
  explicit_bzero(password.data(), password.size());
  return report(ok, error);
}

// The word "add" is itself the first argument here, which puts DIR at index 1 and NAME at index 2.
// A fourth argument can only be --dba, so the count alone then tells whether it was given.
int cmd_user(const std::vector<std::string>& a) {
  if (a.size() < 3 || a.size() > 4 || a[0] != "add" || (a.size() == 4 && a[3] != "--dba")) return usage();
  std::string password, error;
  if (!read_password(&password)) return kFailed;
  const bool ok = add_user(a[1], a[2], password, a.size() == 4, &error);
  explicit_bzero(password.data(), password.size());
  return report(ok, error);
}

// The whole text must be a number: for "12x" parsing stops at the x and the result is false,
// though *value may already hold 12.
bool parse_count(const std::string& text, std::int64_t* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

int cmd_password_rules(const std::vector<std::string>& a) {
  // DIR plus option and value pairs makes an odd count, so an even one means an option lacks its
  // value. This also keeps a[i + 1] in range below.
  if (a.empty() || a.size() % 2 == 0) return usage();
  PasswordRules rules;
  for (std::size_t i = 1; i < a.size(); i += 2) {
    // Points at the member the option sets, so one parse serves all three. An option given twice
    // keeps its last value, and one left out keeps the default of PasswordRules.
    std::int64_t* field = a[i] == "--min-length"   ? &rules.min_length
                          : a[i] == "--min-digits" ? &rules.min_digits
                          : a[i] == "--valid-days" ? &rules.valid_days
                                                   : nullptr;
    if (!field || !parse_count(a[i + 1], field)) return usage();
  }
  std::string error;
  return report(set_password_rules(a[0], rules, &error), error);
}

// Splits at the last colon, so a host may contain colons itself: "::1:5000" gives "::1" and 5000.
// An empty host is refused, and a port over 65535 fails because it does not fit the 16-bit target.
bool split_host_port(const std::string& text, std::string* host, std::uint16_t* port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, *port);
  return ec == std::errc() && end == last && first != last;
}

// The port file is written whole under a temporary name and renamed, so a
// reader never sees half of it.
bool write_port_file(const std::string& path, std::uint16_t port) {
  const std::string temporary = path + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return false;
  const bool ok = std::fprintf(f, "%u\n", port) > 0;
  // fclose stands first so that the file is closed even after a failed write; its result also
  // reports buffered data that could not be flushed. The rename happens only when both succeeded.
  return std::fclose(f) == 0 && ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A TCP server named in this machine's server directory under the TCP
// protocol's number, where a lookup finds it. Clients reach it on the
// loopback address at the port its name gives, so nothing in the entry
// says where to connect.
class TcpPublication {
 public:
  TcpPublication() = default;
  // Not copyable, since a copy's destructor would terminate the same service a second time.
  TcpPublication(const TcpPublication&) = delete;
  TcpPublication& operator=(const TcpPublication&) = delete;
  // Withdraws the entry on every way out of the scope, and does nothing when publishing failed or
  // was not tried.
  ~TcpPublication() {
    if (published_) brenvox::net::ipc::process_ipc_protocol().terminate_service(brenvox::net::kProtocolTcp);
  }
  bool publish(const std::string& name, std::string* error) {
    const brenvox::ErrorCode rc = brenvox::net::ipc::process_ipc_protocol().publish_service(
        brenvox::net::kProtocolTcp, 0, name, brenvox::wire::generic_service_type(kServerBrand), nullptr);
    if (rc != 0) *error = "cannot publish " + name + " (" + std::to_string(rc) + ")";
    published_ = rc == 0;
    return published_;
  }

 private:
  bool published_ = false;
};

bool reached_on_loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "0.0.0.0";
}

// Checks all arguments before touching signals or opening the data folder, so a bad command line
// leaves nothing to undo.
int cmd_serve(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  std::string address, port_file, ipc_name, tcp_name;
  ServerSettings settings;
  for (std::size_t i = 1; i < a.size(); i += 2) {
    if (a[i] == "--test-replies") {
      settings.test_replies = true;
      // This option takes no value, so the step of two is cut to one: at i = 1 the index drops to
      // 0 and the loop moves it to 2.
      --i;
      continue;
    }
    if (i + 1 >= a.size()) return usage();
    if (a[i] == "--tcp") address = a[i + 1];
    else if (a[i] == "--port-file") port_file = a[i + 1];
    else if (a[i] == "--peer-order" && a[i + 1] == "big") settings.big_endian_peer = true;
    else if (a[i] == "--ipc") ipc_name = a[i + 1];
    else if (a[i] == "--tcp-name") tcp_name = a[i + 1];
    else return usage();
  }
  std::string host;
  std::uint16_t port = 0;
  // At least one transport is required, and a port file makes sense only with TCP, whose port it
  // holds.
  if (address.empty() && (ipc_name.empty() || !port_file.empty())) return usage();
  if (!address.empty() && !split_host_port(address, &host, &port)) return usage();
  if (!tcp_name.empty()) {
    if (address.empty()) return usage();
    if (!reached_on_loopback(host)) return report(false, "a named TCP server listens on 127.0.0.1, localhost or 0.0.0.0");
    // The name determines the port clients will try, so an explicit port must agree with it, and
    // port 0 is replaced by it.
    const std::uint16_t named_port = brenvox::net::service_port(tcp_name.c_str(), kServerBrand);
    if (port != 0 && port != named_port)
      return report(false, tcp_name + " is reached on port " + std::to_string(named_port));
    port = named_port;
  }

  // SIGTERM and SIGINT arrive as a readable descriptor in the poll loop.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Blocked first, because an unblocked SIGTERM or SIGINT would end the process by its default
  // action instead of waiting to be read from the descriptor. Threads started later inherit the
  // mask.
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (stop_fd < 0) return report(false, "no signal descriptor");

  std::string error;
  auto server = ServerContext::open(a[0], settings, &error);
  if (!server) return report(false, error);
  // Published first, so that a port file tells that both transports serve.
  std::unique_ptr<IpcServer> ipc;
  if (!ipc_name.empty()) {
    ipc = IpcServer::publish(*server, ipc_name, &error);
    if (!ipc) return report(false, error);
    std::fprintf(stderr, "dataserver: serving %s as %s over ipc\n", a[0].c_str(), ipc_name.c_str());
  }
  // Without --tcp a TcpServer is still made, with no listener, because its run loop also serves
  // the ipc transport.
  auto tcp = address.empty() ? TcpServer::without_listener(*server) : TcpServer::listen(*server, host, port, &error);
  if (!tcp) return report(false, "cannot listen on " + address + ": " + error);
  // Declared after the server objects and therefore destroyed before them: the name is withdrawn
  // while the listener still exists.
  TcpPublication tcp_publication;
  if (!tcp_name.empty() && !tcp_publication.publish(tcp_name, &error)) return report(false, error);
  // Written after both publications, and with the listener's own port, since the requested one may
  // be 0.
  if (!port_file.empty() && !write_port_file(port_file, tcp->port()))
    return report(false, "cannot write " + port_file);
  if (!address.empty())
    std::fprintf(stderr, "dataserver: serving %s on %s:%u\n", a[0].c_str(), host.c_str(), tcp->port());
  tcp->run(stop_fd, ipc.get());
  std::fprintf(stderr, "dataserver: stopped\n");
  close(stop_fd);
  return kDone;
}

}  // namespace

int run_command(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  // Drops the program name and the command, so index 0 in a handler is the first word after the
  // command.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "init") return cmd_init(rest);
  if (command == "user") return cmd_user(rest);
  if (command == "serve") return cmd_serve(rest);
  if (command == "fixture") return cmd_fixture(rest);
  if (command == "password-rules") return cmd_password_rules(rest);
  return usage();
}

}  // namespace dataserver
