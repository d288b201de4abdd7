// Frame reassembly: frames split anywhere, limits checked on the header,
// and headers no client may send.
#include "dataserver/server/frame_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace dataserver {
namespace {

using brenvox::wire::FrameKind;

std::vector<std::uint8_t> frame(FrameKind kind, std::vector<std::uint8_t> body) {
  // Four bytes of header, then the body; the header holds the kind and the body's length.
  std::vector<std::uint8_t> out(4);
  brenvox::wire::write_frame_header(out.data(), kind, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Feeds the stream in pieces of the given size; the frames read, or -1 at
// the first malformed result.
int count_frames(const std::vector<std::uint8_t>& stream, std::size_t piece, std::vector<Frame>* frames) {
  // The limits are 100 bytes for an in-band body and 20 for an out-of-band one. The cases below
  // are built around these two numbers.
  FrameReader reader(100, 20);
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    std::span<const std::uint8_t> data(stream.data() + at, std::min(piece, stream.size() - at));
    Frame f;
    // One piece may finish several frames or none, so the reader is asked until it needs more. It
    // moves data forward itself and keeps an unfinished frame for the next piece.
    for (;;) {
      const auto r = reader.next(data, &f);
      if (r == FrameReader::Result::malformed) return -1;
      if (r == FrameReader::Result::need_more) break;
      frames->push_back(f);
    }
  }
  return static_cast<int>(frames->size());
}

TEST(FrameReader, FramesSplitAnywhereComeOutWhole) {
  // Five frames of 7, 4, 4, 6 and 104 bytes, 125 in all. The last body is exactly at the in-band
  // limit and must still pass.
  std::vector<std::uint8_t> stream = frame(FrameKind::in_band, {1, 2, 3});
  for (auto part : {frame(FrameKind::keep_alive, {}), frame(FrameKind::in_band, {}),
                    frame(FrameKind::out_of_band, {9, 8}), frame(FrameKind::in_band, std::vector<std::uint8_t>(100, 7))})
    stream.insert(stream.end(), part.begin(), part.end());
  // Pieces of 1 and 3 bytes cut through the headers, while 1000 delivers the whole stream at once.
  for (std::size_t piece : {1u, 3u, 4u, 5u, 64u, 1000u}) {
    std::vector<Frame> frames;
    ASSERT_EQ(count_frames(stream, piece, &frames), 4) << piece;  // the empty data frame is passed over
    EXPECT_EQ(frames[0].body, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(frames[1].kind, FrameKind::keep_alive);
    EXPECT_EQ(frames[2].kind, FrameKind::out_of_band);
    EXPECT_EQ(frames[3].body.size(), 100u);
  }
}

TEST(FrameReader, RefusesHeadersNoClientMaySend) {
  struct Case {
    const char* name;
    // The top two bits of the first byte give the kind and the other 30 the length. 101 and 21 are
    // each one over their limit.
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"in-band over the limit", {0x00, 0x00, 0x00, 101}},
      {"out-of-band over the limit", {0x40, 0x00, 0x00, 21}},
      {"the invalid length", {0x3F, 0xFF, 0xFF, 0xFF}},
      {"a huge length", {0x3F, 0xFF, 0xFF, 0xFE}},
      {"keep-alive with a body", {0x80, 0x00, 0x00, 0x01}},
      {"close notice with a body", {0xC0, 0x00, 0x00, 0x02}},
  };
  for (const Case& c : cases) {
    std::vector<Frame> frames;
    // Each case is a bare header given in one piece, so it must be refused before any byte of a
    // body arrives.
    EXPECT_EQ(count_frames(c.bytes, 4, &frames), -1) << c.name;
  }
}

TEST(FrameReader, StaysMalformedAfterABadHeader) {
  FrameReader reader(100, 20);
  std::vector<std::uint8_t> stream = {0x3F, 0xFF, 0xFF, 0xFF};
  // A correct frame follows the bad header, yet the reader must not pick up the stream again
  // there.
  auto good = frame(FrameKind::in_band, {1});
  stream.insert(stream.end(), good.begin(), good.end());
  std::span<const std::uint8_t> data(stream);
  Frame f;
  EXPECT_EQ(reader.next(data, &f), FrameReader::Result::malformed);
  EXPECT_EQ(reader.next(data, &f), FrameReader::Result::malformed);
}

}  // namespace
}  // namespace dataserver
