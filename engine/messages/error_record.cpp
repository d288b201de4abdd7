/*
 * Fills and reads a session's error record. record_error and set_error_code write a whole new
 * error and drop any detail block, so set_error_detail has to come after them. Once a block is
 * present the readers ignore the short texts, even where the block holds no usable text.
 * detail_text is the one place that decodes the block's offsets and checks them against its size.
 */
#include "engine/messages/error_record.h"

#include <cstring>
#include <string>

#include "engine/base/names.h"

namespace brenvox {

namespace {
// Three dots, 60 kept characters and the terminator fill the 64 bytes exactly.
constexpr std::size_t kKeptTail = 60;
// Two quotes, 53 characters, "@" and the longest word, "network", make 63 characters, which leaves
// one byte for the terminator.
constexpr std::size_t kLocationName = 53;
constexpr std::size_t kDetailMargin = 64;
constexpr std::size_t kDetailOffsets[3] = {34, 36, 38};

int normalized_code(int code) {
  switch (code) {
    case -12593:  // optimizer
    case -12592:  // data dictionary
    case -12591:
    case -12590:  // communications
      return -10112;
    default:
      return code;
  }
}

// A text too long for the record keeps its end, where names and values
// usually differ.
void store_text(char* dst, const char* src) {
  if (!src) src = "";
  std::size_t len = std::strlen(src);
  // A text of 63 characters still fits with its terminator; one of 64 is already cut to its last
  // 60.
  if (len < kErrorTextBytes) {
    std::memcpy(dst, src, len + 1);
  } else {
    std::memcpy(dst, "...", 3);
    std::memcpy(dst + 3, src + len - kKeptTail, kKeptTail + 1);
  }
}

void set_location(ErrorRecord& rec, const char* program, int origin) {
  const char* word = origin == kOriginNetwork ? "network" : origin == kOriginServer ? "server" : "client";
  std::string location;
  if (program && *program) {
    location += '"';
    location.append(program, str_length_bounded(program, kLocationName));
    location += "\"@";
  }
  location += word;
  str_copy_bounded(sizeof rec.location, rec.location, location.c_str());
}

// Offset of detail text i, or none when the block does not hold it whole.
const char* detail_text(const ErrorRecord& rec, int i) {
  const auto& d = rec.detail;
  if (d.size() <= kErrorDetailHead) return nullptr;
  std::uint16_t off = 0;
  std::memcpy(&off, d.data() + kDetailOffsets[i], sizeof off);
  std::size_t at = kErrorDetailHead + off;
  // The terminator must lie inside the block, because callers run strlen on the result.
  if (at >= d.size() || !std::memchr(d.data() + at, 0, d.size() - at)) return nullptr;
  return reinterpret_cast<const char*>(d.data() + at);
}
}  // namespace

void record_error(ErrorRecord& rec, int code, int code2, int line, int origin, const char* text1,
                  const char* text2, const char* program) {
  int recorded = normalized_code(code);
  rec.code = static_cast<std::int16_t>(recorded);
  // A remapped code displaces the caller's code2: raising -12593 records code -10112 with second
  // code -12593.
  rec.code2 = static_cast<std::int16_t>(recorded != code ? code : code2);
  rec.detail.clear();
  store_text(rec.text1, text1);
  store_text(rec.text2, text2);
  set_location(rec, program, origin);
  rec.line = static_cast<std::int16_t>(line);
}

int set_error_code(ErrorRecord& rec, int code, const char* program) {
  int recorded = normalized_code(code);
  rec.code = static_cast<std::int16_t>(recorded);
  rec.code2 = static_cast<std::int16_t>(recorded != code ? code : 0);
  rec.detail.clear();
  rec.text1[0] = rec.text2[0] = '\0';
  set_location(rec, program, kOriginClient);
  rec.line = 0;
  // The caller gets the raised code back, even where the record holds -10112.
  return code;
}

void set_error_detail(ErrorRecord& rec, std::vector<std::uint8_t> block) {
  rec.detail = std::move(block);
  std::size_t used = 0;
  for (int i = 0; i < 3; ++i)
    if (const char* text = detail_text(rec, i)) {
      std::size_t end = static_cast<std::size_t>(text - reinterpret_cast<const char*>(rec.detail.data())) +
                        std::strlen(text) + 1;
      // The offsets may come in any order, so the farthest end counts, not the last text's.
      if (end > used) used = end;
    }
  // With texts that end at byte 58, a block of 540 bytes shrinks to 122.
  if (used + kDetailMargin < rec.detail.size()) {
    rec.detail.resize(used + kDetailMargin);
    rec.detail.shrink_to_fit();
  }
}

const char* error_text1(const ErrorRecord& rec) {
  if (rec.detail.empty()) return rec.text1;
  const char* text = detail_text(rec, 0);
  return text ? text : "";
}

const char* error_text2(const ErrorRecord& rec) {
  if (rec.detail.empty()) return rec.text2;
  const char* text = detail_text(rec, 1);
  return text ? text : "";
}

const char* error_detail_message(const ErrorRecord& rec) {
  const char* text = detail_text(rec, 2);
  return text ? text : "";
}

}  // namespace brenvox
