// Fetching one URL, its bytes handed to a sink as they arrive. The launcher's
// download service: synchronous, like everything the download center does.
#pragma once

#include <cstddef>
#include <string>

namespace brenvox::gavrotti {

class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // False stops the transfer, which then fails.
  virtual bool write(const char* data, std::size_t count) = 0;
};

class Downloader {
 public:
  virtual ~Downloader() = default;
  // True when the whole body arrived with a success status; otherwise false
  // and the reason.
  virtual bool fetch(const std::string& url, DownloadSink& sink, std::string* reason) = 0;
};

}  // namespace brenvox::gavrotti
