// One dataserver: its data folder and the site behind it, its zone and
// settings, and the connection ids it hands out. Every transport (the TCP poll loop, the
// in-process channel) serves connections of one context; two contexts can
// live in one process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataserver/server/login_tokens.h"
#include "dataserver/server/server_settings.h"
#include "dataserver/store/site/site.h"
#include "engine/wire/session_formats.h"

namespace dataserver {

// Brand and revision that the server reports at login (the revision tells
// a client that the server reads the session formats a request carries).
inline constexpr const char* kServerBrand = "Quorvant";
inline constexpr std::uint32_t kServerRevision = brenvox::wire::kSessionFormatsRevision;

class ServerContext {
 public:
  // Opens the data folder's site and its catalog to read the zone; nullptr
  // and a message when the folder is no data folder.
  static std::unique_ptr<ServerContext> open(const std::string& data_dir, const ServerSettings& settings,
                                             std::string* error);

  const ServerSettings& settings() const { return settings_; }
  const store::Site& site() const { return *site_; }
  const std::string& data_dir() const { return data_dir_; }
  const std::string& zone() const { return zone_; }
  std::uint32_t next_connection_id() { return ++last_connection_id_; }
  LoginTokens& login_tokens() { return login_tokens_; }
  // Counts the requests and ends of connections that may have released a
  // lock, so that a loop tries its waiting requests again only when one may
  // now get through.
  void note_lock_release() { ++lock_releases_; }
  std::uint64_t lock_releases() const { return lock_releases_; }
  // SERVER SHUTDOWN: a serving loop ends once this pass's replies are
  // queued, telling every session. False where no loop serves (the
  // in-process server, which is its program's own).
  void serve_in_loop() { loop_serves_ = true; }
  bool request_shutdown() { return shutdown_requested_ = loop_serves_; }
  bool shutdown_requested() const { return shutdown_requested_; }
  // Notes a connection event (printf format) when the settings ask for it.
  [[gnu::format(printf, 2, 3)]] void log(const char* format, ...) const;

 private:
  ServerContext(ServerSettings settings, std::string data_dir, std::unique_ptr<store::Site> site, std::string zone)
      : settings_(settings), data_dir_(std::move(data_dir)), site_(std::move(site)), zone_(std::move(zone)) {}
  ServerSettings settings_;
  std::string data_dir_;
  std::unique_ptr<store::Site> site_;
  std::string zone_;
  std::uint32_t last_connection_id_ = 0;
  LoginTokens login_tokens_;
  std::uint64_t lock_releases_ = 0;
  bool loop_serves_ = false;
  bool shutdown_requested_ = false;
};

}  // namespace dataserver
