// Opening a dataserver over its data folder.
#include "dataserver/server/server_context.h"

#include <cstdarg>
#include <cstdio>


namespace dataserver {

std::unique_ptr<ServerContext> ServerContext::open(const std::string& data_dir, const ServerSettings& settings,
                                                   std::string* error) {
  auto site = store::open_site(data_dir, error);
  if (!site) return nullptr;
  // The catalog is a local that serves to read the zone; the site it came from moves on into the
  // context.
  auto catalog = site->open_catalog(error);
  if (!catalog) return nullptr;
  std::string zone = catalog->zone();
  // A catalog that opens but names no zone is refused too. The caller may pass a null error, so it
  // is tested before the write.
  if (zone.empty()) {
    if (error) *error = data_dir + " holds no server catalog";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ServerContext>(new ServerContext(settings, data_dir, std::move(site), std::move(zone)));
}

void ServerContext::log(const char* format, ...) const {
  if (!settings_.log_connections) return;
  std::va_list args;
  va_start(args, format);
  std::fputs("dataserver: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

}  // namespace dataserver
