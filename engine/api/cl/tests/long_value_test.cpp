// Long values through the exported API: items of LONGBIN and LONGCHAR
// arrive in pieces, sent long values become literals, and a picture read
// with $map and written back with $map is the same picture byte for byte.
#include <cstring>

#include "engine/api/cl/tests/api_fixture.h"
#include "platform/pdf/jpeg_check.h"
#include "renderer/tests/support/jpeg_fixture.h"

namespace {

// Item types of the client API.
enum : uint16_t { kLongChar = 14, kLongBin = 15 };
// The engine's cap on the length it reports for one piece: a longer item is described with this
// length and CL_ITEM_MORE.
constexpr uint16_t kMostPerPiece = 32767;

// 131 is odd, so the first term runs through all 256 byte values before it repeats; i / 997 then
// shifts the cycle by one every 997 bytes, so a lost or swapped piece shows up in a comparison.
std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + i / 997) & 0xFF);
  return bytes;
}

// A file that cannot be opened gives an empty string, which the callers see as a mismatch.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LongValues : public ApiTest {
 protected:
  // The type is that of the last piece read, and pieces counts the successful calls only.
  struct Whole {
    uint16_t type = 0;
    std::string bytes;
    int pieces = 0;
  };

  // Reads the next item piece by piece, in pieces of at most `size` bytes.
  Whole read_long(CLHandle h, uint16_t size) {
    Whole whole;
    // One byte beyond the stated size leaves room for a text terminator.
    std::vector<char> buffer(size + 1);
    for (;;) {
      // Set afresh for each piece, because the call overwrites them: length goes in as the room
      // offered and comes back as the bytes delivered.
      uint16_t type = CL_TYPE_ANY, length = size, scale = 0, flags = 0;
      const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.data());
      EXPECT_EQ(r, 0) << message(h);
      // EXPECT_EQ does not stop the loop, so a failed read has to leave it here, with the bytes
      // gathered so far.
      if (r != 0) return whole;
      whole.type = type;
      whole.bytes.append(buffer.data(), length);
      ++whole.pieces;
      if (!(flags & CL_ITEM_MORE)) return whole;
    }
  }
};

TEST_F(LongValues, LongItemsArriveInPieces) {
  const std::string bytes = pattern(100000);
  std::ofstream("source.bin", std::ios::binary) << bytes;
  const CLHandle h = open_session();
  exec(h, "longbin b = $map('source.bin'); print b; longchar c = b; print c; print $len(b);");
  // Described only: the length is capped and more is flagged.
  uint16_t type = CL_TYPE_DESCRIBE, length = 0, scale = 0, flags = 0;
  ASSERT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, nullptr), 0);
  EXPECT_EQ(type, kLongBin);
  EXPECT_EQ(length, kMostPerPiece);
  EXPECT_TRUE(flags & CL_ITEM_MORE);
  // The describing call consumed nothing, so this read still starts at the first byte.
  const Whole binary = read_long(h, kMostPerPiece);
  EXPECT_EQ(binary.type, kLongBin);
  // 100000 = 3 * 32767 + 1699, so three full pieces and a short one.
  EXPECT_EQ(binary.pieces, 4);
  EXPECT_TRUE(binary.bytes == bytes);
  const Whole text = read_long(h, 10000);
  EXPECT_EQ(text.type, kLongChar);
  // An exact multiple: the tenth full piece must come without CL_ITEM_MORE, or read_long would run
  // on into the next item.
  EXPECT_EQ(text.pieces, 10);
  EXPECT_TRUE(text.bytes == bytes);
  EXPECT_EQ(next_text(h), "100000");
}

TEST_F(LongValues, SkippingALongItemMovesPastAllOfIt) {
  std::ofstream("source.bin", std::ios::binary) << pattern(70000);
  const CLHandle h = open_session();
  exec(h, "print $map('source.bin'); print 'after';");
  std::vector<char> buffer(100);
  uint16_t type = CL_TYPE_ANY, length = 100, scale = 0, flags = 0;
  ASSERT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.data()), 0);
  EXPECT_EQ(length, 100);
  // The first read stored the item's type here, so the request must be set again; the skip drops
  // the 69,900 bytes left.
  type = CL_TYPE_SKIP;
  ASSERT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, nullptr), 0);
  EXPECT_EQ(next_text(h), "after");
}

TEST_F(LongValues, SentLongValuesStandAsLiterals) {
  const std::string bytes = pattern(60000);
  const CLHandle h = open_session();
  ASSERT_EQ(CLSend(h, "longbin b = ", -1), 0);
  // The length parameter has 16 bits: 60000 fits, but a pattern above 65535 would be cut by the
  // cast.
  ASSERT_EQ(CLSendItem(h, kLongBin, static_cast<uint16_t>(bytes.size()), 0, 0, bytes.data()), 0);
  ASSERT_EQ(CLSend(h, "; longchar c = ", -1), 0);
  ASSERT_EQ(CLSendItem(h, kLongChar, 5, 0, 0, "hello"), 0);
  ASSERT_EQ(CLSend(h, "; print $len($map('sent.bin', b)), $len(c), $substr(c, 2, 3);", -1), 0);
  ASSERT_EQ(CLExec(h), 0) << message(h);
  EXPECT_EQ(next_text(h), "60000");
  EXPECT_EQ(next_text(h), "5");
  EXPECT_EQ(next_text(h), "ell");
  EXPECT_TRUE(read_file("sent.bin") == bytes);
}

TEST_F(LongValues, PictureReadWithMapIsWrittenBackByteForByte) {
  brenvox::testing::write_jpeg("logo.jpg", 120, 80, 90);
  const std::string picture = read_file("logo.jpg");
  // Checked before the copy is made, so that a bad source picture is not taken for a fault of
  // $map.
  ASSERT_TRUE(brenvox::pdf::decodes_as_jpeg(picture));
  const CLHandle h = open_session();
  exec(h, "longbin logo = $map('logo.jpg'); print $len(logo), $len($map('copy.jpg', logo));");
  EXPECT_EQ(next_text(h), std::to_string(picture.size()));
  EXPECT_EQ(next_text(h), std::to_string(picture.size()));
  const std::string copy = read_file("copy.jpg");
  EXPECT_TRUE(copy == picture);
  EXPECT_TRUE(brenvox::pdf::decodes_as_jpeg(copy));
}

TEST_F(LongValues, UnreadableFileIsAnErrorOfTheProgram) {
  const CLHandle h = open_session();
  // Neither the file to read nor the folder to write to exists; the failure surfaces when the
  // output is read.
  exec(h, "print $map('missing/folder/x.bin', $map('nothing.bin'));");
  EXPECT_EQ(next_text(h), "<-1>");
  EXPECT_NE(message(h).find("I/O error"), std::string::npos) << message(h);
}

}  // namespace
