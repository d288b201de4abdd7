// Frame reassembly.
#include "dataserver/server/frame_reader.h"

#include <algorithm>
#include <cstring>

namespace dataserver {

using brenvox::wire::FrameKind;

// Cuts a byte stream into frames, however the bytes happen to be split between calls. next()
// gathers a full header, take_header() checks it and sizes the body, and next() then fills that
// body; the counters and the partial buffers carry over from call to call. The caller's span is
// advanced past what was used, so next() can be called again on the rest until it asks for more. A
// bad header sets malformed_, after which each call reports malformed.
bool FrameReader::take_header() {
  const auto h = brenvox::wire::read_frame_header(header_.data());
  if (!h) return false;
  const bool data = h->kind == FrameKind::in_band || h->kind == FrameKind::out_of_band;
  const std::size_t limit = h->kind == FrameKind::in_band ? max_in_band_ : h->kind == FrameKind::out_of_band
                                                                               ? max_out_of_band_
                                                                               : 0;
  // Control frames carry no body.
  if (h->length > limit || (!data && h->length != 0)) return false;
  kind_ = h->kind;
  body_.assign(h->length, 0);
  body_have_ = 0;
  in_body_ = true;
  return true;
}

FrameReader::Result FrameReader::next(std::span<const std::uint8_t>& data, Frame* frame) {
  while (!malformed_) {
    if (!in_body_) {
      if (data.empty()) return Result::need_more;
      const std::size_t n = std::min(data.size(), header_.size() - header_have_);
      std::memcpy(header_.data() + header_have_, data.data(), n);
      header_have_ += n;
      data = data.subspan(n);
      if (header_have_ < header_.size()) return Result::need_more;
      header_have_ = 0;
      if (!take_header()) malformed_ = true;
      continue;
    }
    // An empty body passes even when no data is left, so a control frame is returned as soon as
    // its header is complete.
    const std::size_t n = std::min(data.size(), body_.size() - body_have_);
    if (n) std::memcpy(body_.data() + body_have_, data.data(), n);
    body_have_ += n;
    data = data.subspan(n);
    if (body_have_ < body_.size()) return Result::need_more;
    in_body_ = false;
    // Data frames without a body carry nothing and are passed over.
    if (body_.empty() && (kind_ == FrameKind::in_band || kind_ == FrameKind::out_of_band)) continue;
    frame->kind = kind_;
    frame->body = std::move(body_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    body_.clear();
    return Result::frame;
  }
  return Result::malformed;
}

}  // namespace dataserver
