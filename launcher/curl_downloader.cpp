// One libcurl easy transfer per fetch.
#include "launcher/curl_downloader.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace brenvox::gavrotti {
namespace {

// Runs one blocking transfer per call on a fresh easy handle, which is freed on return. The body
// goes from libcurl through write_to_sink to the caller's sink as it arrives, so a fetch that
// fails may already have delivered part of it. The failure's code then becomes an Italian
// sentence, put after the URL in the reason.
constexpr long kMaxRedirects = 5;
// Only the web protocols: a redirect to file:// or anything else is refused.
constexpr const char* kAllowedProtocols = "http,https";

// The static runs the global setup once, at the first fetch, and keeps the result: if it failed,
// later fetches fail without another try.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

std::size_t write_to_sink(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<DownloadSink*>(user);
  std::size_t bytes = size * count;
  return sink->write(data, bytes) ? bytes : 0;  // a short count aborts the transfer
}

// Why a transfer failed, in the window's language.
std::string transfer_failure(CURL* easy, CURLcode result) {
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: return "il nome del sito non \xE8 noto";
    case CURLE_COULDNT_CONNECT: return "il sito non accetta la connessione";
    case CURLE_OPERATION_TIMEDOUT: return "il sito non ha risposto in tempo";
    case CURLE_TOO_MANY_REDIRECTS: return "il sito rinvia troppe volte";
    case CURLE_UNSUPPORTED_PROTOCOL: return "il sito rinvia a un protocollo non ammesso";
    case CURLE_WRITE_ERROR: return "il file ricevuto \xE8 stato rifiutato";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: return "la connessione sicura con il sito non riesce";
    // CURLOPT_FAILONERROR leads here for a status of 400 or more; the number is still in the
    // handle, so the handle must outlive this call.
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      return "il sito risponde con l'errore HTTP " + std::to_string(status);
    }
    default: return "il trasferimento non riesce (errore " + std::to_string(int(result)) + ")";
  }
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

bool CurlDownloader::fetch(const std::string& url, DownloadSink& sink, std::string* reason) {
  if (!curl_ready()) {
    *reason = "la libreria dei download non parte";
    return false;
  }
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    *reason = "la libreria dei download non parte";
    return false;
  }
  CURL* easy = curl.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  // Without this, the page sent with a 404 would reach the sink as if it were the file, and the
  // transfer would count as a success.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits_.connect_timeout_seconds);
  // The two low-speed options work as a pair: with the defaults, staying below 1024 bytes per
  // second for 60 seconds ends as a timeout. Total time has no limit here, so a large file may
  // take long.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits_.low_speed_bytes_per_second);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits_.low_speed_seconds);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_to_sink);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

  CURLcode result = curl_easy_perform(easy);
  if (result == CURLE_OK) return true;
  *reason = url + ": " + transfer_failure(easy, result);
  return false;
}

}  // namespace brenvox::gavrotti
