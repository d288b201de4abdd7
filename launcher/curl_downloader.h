// The download service over libcurl: redirects followed, HTTP error statuses
// are failures, a connect time limit, and a transfer slower than the low-speed
// limit for too long is given up.
#pragma once

#include "launcher/downloader.h"

namespace brenvox::gavrotti {

struct TransferLimits {
  long connect_timeout_seconds = 30;
  long low_speed_bytes_per_second = 1024;
  long low_speed_seconds = 60;
};

class CurlDownloader : public Downloader {
 public:
  explicit CurlDownloader(const TransferLimits& limits) : limits_(limits) {}
  bool fetch(const std::string& url, DownloadSink& sink, std::string* reason) override;

 private:
  TransferLimits limits_;
};

}  // namespace brenvox::gavrotti
