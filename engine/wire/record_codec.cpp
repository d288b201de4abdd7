// Record run-length codec. Runs are looked for only at even offsets from
// where the previous run ended, so every run starts at an even offset of the
// record; a run needs six equal bytes and at least eight bytes to the end of
// what is left, which keeps short tails as literals.
#include "engine/wire/record_codec.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"

namespace brenvox::wire {
namespace {

constexpr std::uint32_t kMaxPiece = 255;
constexpr std::uint8_t kLiteralMark = 0;
constexpr std::uint32_t kMinRunBytes = 6;
constexpr std::uint32_t kRunSearchWindow = 8;  // a run needs this many bytes from its start

bool same_word(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

struct Run {
  std::uint32_t offset;  // from the start position
  std::uint32_t length;
};

// The first run of the rest, or a run of length 0 when there is none.
Run find_run(const std::uint8_t* rest, std::uint32_t rest_length) {
  for (std::uint32_t p = 0; p + kRunSearchWindow <= rest_length; p += 2) {
    const std::uint8_t* word = rest + p;
    if (word[0] != word[1] || !same_word(word, word + 2) || !same_word(word, word + 4)) continue;
    std::uint32_t length = kMinRunBytes;
    // A following word is taken only when it ends before the last byte.
    while (p + length + 2 < rest_length && same_word(word, rest + p + length)) length += 2;
    return {p, length};
  }
  return {0, 0};
}

struct Writer {
  std::uint8_t* out;
  std::uint32_t capacity;
  std::uint32_t used = 0;

  bool literals(const std::uint8_t* bytes, std::uint32_t count) {
    while (count > 0) {
      const std::uint32_t piece = std::min(count, kMaxPiece);
      if (capacity - used < piece + 2) return false;
      out[used++] = kLiteralMark;
      out[used++] = static_cast<std::uint8_t>(piece);
      std::memcpy(out + used, bytes, piece);
      used += piece;
      bytes += piece;
      count -= piece;
    }
    return true;
  }
  bool run(std::uint8_t value, std::uint32_t count) {
    while (count > 0) {
      const std::uint32_t piece = std::min(count, kMaxPiece);
      if (capacity - used < 2) return false;
      out[used++] = static_cast<std::uint8_t>(piece);
      out[used++] = value;
      count -= piece;
    }
    return true;
  }
};

}  // namespace

ErrorCode record_encode(const std::uint8_t* source, std::uint16_t source_length,
                              std::uint8_t* destination, std::uint16_t* length) {
  Writer writer{destination, *length};
  std::uint32_t start = 0;
  while (start < source_length) {
    const std::uint32_t rest = source_length - start;
    const Run run = find_run(source + start, rest);
    const std::uint32_t literal_count = run.length == 0 ? rest : run.offset;
    if (!writer.literals(source + start, literal_count)) return err::kRowSizeExceeded;
    start += literal_count;
    if (run.length == 0) continue;
    if (!writer.run(source[start], run.length)) return err::kRowSizeExceeded;
    start += run.length;
  }
  *length = static_cast<std::uint16_t>(writer.used);
  return err::kOk;
}

ErrorCode record_decode(const std::uint8_t* source, std::uint16_t source_length,
                              std::uint8_t* destination, std::uint16_t* length) {
  const std::uint32_t capacity = *length;
  std::uint32_t in = 0;
  std::uint32_t produced = 0;
  while (in < source_length && produced < capacity) {
    const std::uint8_t first = source[in];
    if (first != kLiteralMark) {
      if (in + 1 >= source_length) {
        *length = static_cast<std::uint16_t>(produced);
        return err::kRecordInconsistent;
      }
      if (produced + first > capacity) return err::kRowSizeExceeded;
      std::memset(destination + produced, source[in + 1], first);
      produced += first;
      in += 2;
      continue;
    }
    if (in + 1 >= source_length || in + 2 + source[in + 1] > source_length) {
      *length = static_cast<std::uint16_t>(produced);
      return err::kRecordInconsistent;
    }
    const std::uint32_t count = source[in + 1];
    if (produced + count > capacity) return err::kRowSizeExceeded;
    std::memcpy(destination + produced, source + in + 2, count);
    produced += count;
    in += 2 + count;
  }
  *length = static_cast<std::uint16_t>(produced);
  return err::kOk;
}

}  // namespace brenvox::wire
