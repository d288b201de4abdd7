// One libcurl easy transfer per fetch.
#include "launcher/curl_downloader.h"

#include <curl/curl.h>

#include <memory>

namespace brenvox::gavrotti {
namespace {

constexpr long kMaxRedirects = 5;
// Only the web protocols: a redirect to file:// or anything else is refused.
constexpr const char* kAllowedProtocols = "http,https";

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

std::size_t write_to_sink(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<DownloadSink*>(user);
  std::size_t bytes = size * count;
  return sink->write(data, bytes) ? bytes : 0;  // a short count aborts the transfer
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

bool CurlDownloader::fetch(const std::string& url, DownloadSink& sink, std::string* reason) {
  if (!curl_ready()) {
    *reason = "the download library cannot start";
    return false;
  }
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    *reason = "the download library cannot start";
    return false;
  }
  char error_text[CURL_ERROR_SIZE] = "";
  CURL* easy = curl.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits_.connect_timeout_seconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits_.low_speed_bytes_per_second);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits_.low_speed_seconds);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_to_sink);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

  CURLcode result = curl_easy_perform(easy);
  if (result == CURLE_OK) return true;
  *reason = url + ": " + (error_text[0] ? error_text : curl_easy_strerror(result));
  return false;
}

}  // namespace brenvox::gavrotti
