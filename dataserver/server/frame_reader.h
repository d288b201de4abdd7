// Cuts the byte stream of a TCP connection into frames. It is fed whatever
// arrived; a frame's length is checked against the limit of its kind before
// its body is allocated, and a header that no client may send makes the
// stream malformed for good.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/wire/frame_header.h"

namespace dataserver {

struct Frame {
  brenvox::wire::FrameKind kind;
  std::vector<std::uint8_t> body;
};

class FrameReader {
 public:
  FrameReader(std::size_t max_in_band, std::size_t max_out_of_band)
      : max_in_band_(max_in_band), max_out_of_band_(max_out_of_band) {}

  enum class Result { need_more, frame, malformed };
  // Takes bytes from the front of data (advancing it) until a frame is
  // complete or the bytes run out.
  Result next(std::span<const std::uint8_t>& data, Frame* frame);

 private:
  bool take_header();

  std::size_t max_in_band_;
  std::size_t max_out_of_band_;
  std::array<std::uint8_t, brenvox::wire::kFrameHeaderBytes> header_{};
  std::size_t header_have_ = 0;
  brenvox::wire::FrameKind kind_ = brenvox::wire::FrameKind::in_band;
  std::vector<std::uint8_t> body_;
  std::size_t body_have_ = 0;
  bool in_body_ = false;
  bool malformed_ = false;
};

}  // namespace dataserver
