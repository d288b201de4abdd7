// Writing statement replies.
#include "dataserver/server/reply_writer.h"

#include <algorithm>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"

namespace dataserver {

using namespace brenvox::wire;

namespace {

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::uint8_t kVarcharTypeNumber = 12;
constexpr std::uint8_t kIntegerTypeNumber = 3;
constexpr std::size_t kValueNameBytes = 32, kValueTypeOffset = 32;
constexpr std::uint8_t kEntryLastOfLine = 1;

// Each reply built here starts from this zeroed header, so a field that its builder does not set
// goes out as zero. The wire offsets count the transport area, which a Reply leaves out; that is
// why indexes into m subtract t.
Reply header(std::uint8_t kind) {
  Reply m(kReplyBodyOffset - t, 0);
  m[kReplyOriginOffset - t] = static_cast<std::uint8_t>(ErrorOrigin::server);
  m[kReplyOrderOffset - t] = kSameByteOrder;
  m[kReplyKindOffset - t] = kind;
  return m;
}

// These two write in place and do not grow m, so the field has to lie within its present size.
void put16(Reply& m, std::size_t offset, std::uint16_t v) { store_u16(m.data() + (offset - t), v, host_order()); }
void put32(Reply& m, std::size_t offset, std::uint32_t v) { store_u32(m.data() + (offset - t), v, host_order()); }

}  // namespace

Reply error_reply(brenvox::ErrorCode code, brenvox::ErrorCode code2) {
  Reply m = header(reply::kErrorWord);
  // The second code comes first in the call and lands in the high half: code 5 with code2 9 gives
  // 0x00090005.
  put32(m, kReplyWordsOffset, make_status_word(code2, code));
  return m;
}

brenvox::ErrorCode reply_error_code(const Reply& m) {
  // The length test comes first so that the kind and the word are read only from a message with a
  // full header.
  if (m.size() < kReplyBodyOffset - t || m[kReplyKindOffset - t] != reply::kErrorWord) return 0;
  return status_code(load_u32(m.data() + (kReplyWordsOffset - t), host_order()));
}

void with_warning(Reply& m, brenvox::ErrorCode warning) {
  if (warning <= 0 || m.size() < kReplyBodyOffset - t) return;
  // When the kind byte is zero, the alternate kind byte decides whether the reply can carry a
  // warning.
  const std::uint8_t kind = m[kReplyKindOffset - t] != 0 ? m[kReplyKindOffset - t] : m[kReplyAltKindOffset - t];
  if (carries_warning(kind)) put16(m, kReplyWarningOffset, static_cast<std::uint16_t>(warning));
}

Reply error_detail_reply(std::uint16_t line, brenvox::ErrorCode code, brenvox::ErrorCode code2, const std::string& text1,
                         const std::string& text2) {
  Reply m = header(reply::kErrorDetail);
  put16(m, kDetailLineOffset, line);
  put16(m, kDetailCodeOffset, static_cast<std::uint16_t>(code));
  put16(m, kDetailCode2Offset, static_cast<std::uint16_t>(code2));
  // Both offsets count from the first byte after the header, where the texts are appended. With a
  // text1 of 3 characters, text2 starts at 4, past the closing zero; an empty text1 puts it at 1.
  put16(m, kDetailText1Offset, 0);
  put16(m, kDetailText2Offset, static_cast<std::uint16_t>(text1.size() + 1));
  m.insert(m.end(), text1.begin(), text1.end());
  m.push_back(0);
  m.insert(m.end(), text2.begin(), text2.end());
  m.push_back(0);
  return m;
}

Reply row_block_reply(const RowBlockHeader& block, std::size_t body_bytes) {
  std::vector<std::uint8_t> framed(kRowBlockHeaderBytes, 0);
  row_block_write_header(block, host_order(), framed);
  Reply m = header(reply::kRows);
  // The block header was written with the transport area in front, so only the part after it is
  // copied over m. The copy does not grow m, so kRowBlockHeaderBytes must not exceed
  // kReplyBodyOffset.
  std::copy(framed.begin() + t, framed.end(), m.begin());
  // The copy has just overwritten these two header bytes, so they are set again.
  m[kReplyOriginOffset - t] = static_cast<std::uint8_t>(ErrorOrigin::server);
  m[kReplyOrderOffset - t] = kSameByteOrder;
  m.resize(m.size() + body_bytes, 0);
  return m;
}

Reply rows_affected_reply(std::uint32_t count) {
  Reply m = header(reply::kRowsAffected);
  put32(m, kReplyWordsOffset, count);
  return m;
}

Reply database_number_reply(std::uint32_t number) {
  Reply m = header(reply::kDatabaseNumber);
  put32(m, kReplyWordsOffset, number);
  return m;
}

Reply output_text_reply(const std::vector<std::string>& values) {
  Reply m = header(reply::kServerOutput);
  m[kOutputLastOffset - t] = 1;
  m[kOutputFormOffset - t] = kOutputText;
  put16(m, kOutputCountOffset, static_cast<std::uint16_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& v = values[i];
    // A VARCHAR entry: the head's length field is also the value's prefix.
    Reply entry(kTextEntryHead, 0);
    entry[0] = kVarcharTypeNumber;
    // Only the last value gets the flag; an empty list sends a count of zero with no entry and so
    // no flag.
    entry[2] = i + 1 == values.size() ? kEntryLastOfLine : 0;
    store_u16(entry.data() + kTextEntryLengthOffset, static_cast<std::uint16_t>(v.size()), host_order());
    entry.insert(entry.end(), v.begin(), v.end());
    // Zeros pad the entry to a multiple of 8, so the next one starts at a multiple of 8 from the
    // first: 13 bytes become 16, and 16 stay 16. The length field keeps the unpadded size.
    entry.resize((entry.size() + 7) & ~std::size_t{7}, 0);
    m.insert(m.end(), entry.begin(), entry.end());
  }
  return m;
}

Reply output_integers_reply(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  Reply m = header(reply::kServerOutput);
  m[kOutputLastOffset - t] = 1;
  m[kOutputFormOffset - t] = kOutputValues;
  put16(m, kOutputCountOffset, static_cast<std::uint16_t>(values.size()));
  for (const auto& [name, value] : values) {
    Reply entry(kValueEntryHead + sizeof value, 0);
    store_text_field(entry.data(), kValueNameBytes, name.c_str());
    entry[kValueTypeOffset] = kIntegerTypeNumber;
    store_u16(entry.data() + kValueEntryLengthOffset, sizeof value, host_order());
    store_u32(entry.data() + kValueEntryHead, static_cast<std::uint32_t>(value), host_order());
    entry.resize((entry.size() + 7) & ~std::size_t{7}, 0);
    m.insert(m.end(), entry.begin(), entry.end());
  }
  return m;
}

Reply output_value_reply(const std::string& name, std::uint8_t type_number, std::uint8_t scale,
                         std::span<const std::uint8_t> data) {
  Reply m = header(reply::kServerOutput);
  m[kOutputLastOffset - t] = 1;
  m[kOutputFormOffset - t] = kOutputValues;
  put16(m, kOutputCountOffset, 1);
  Reply entry(kValueEntryHead, 0);
  store_text_field(entry.data(), kValueNameBytes, name.c_str());
  entry[kValueTypeOffset] = type_number;
  entry[kValueTypeOffset + 1] = scale;
  // The length counts the data without head or padding; an empty span gives an entry of length
  // zero.
  store_u16(entry.data() + kValueEntryLengthOffset, static_cast<std::uint16_t>(data.size()), host_order());
  entry.insert(entry.end(), data.begin(), data.end());
  entry.resize((entry.size() + 7) & ~std::size_t{7}, 0);
  m.insert(m.end(), entry.begin(), entry.end());
  return m;
}

Reply done_reply(bool transaction_ended) {
  Reply m = header(reply::kDone);
  m[kTransactionEndedOffset - t] = transaction_ended ? 1 : 0;
  return m;
}

// This shares its kind with done_reply, but writes the result word and does not set the
// transaction-ended flag.
Reply result_word_reply(std::uint32_t word) {
  Reply m = header(reply::kDone);
  put32(m, kReplyWordsOffset, word);
  return m;
}

Reply unknown_kind_reply(std::uint8_t kind) { return header(kind); }

Reply long_segment_reply(std::span<const std::uint8_t> bytes) {
  Reply m = header(kLongReplyKind);
  m[kLongReplyIsReadOffset - t] = 1;
  // The resize has to come before put32 and the copy, since neither of them makes room for what it
  // writes.
  m.resize(kLongReplyDataOffset - t + bytes.size());
  put32(m, kLongReplyCountOffset, static_cast<std::uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), m.begin() + (kLongReplyDataOffset - t));
  return m;
}

Reply long_descriptor_reply(std::span<const std::uint8_t> descriptor) {
  Reply m = header(kLongReplyKind);
  // The is-read byte stays zero here, which tells this reply from a segment reply of the same
  // kind.
  m.resize(kLongReplyDescriptorOffset - t + descriptor.size());
  std::copy(descriptor.begin(), descriptor.end(), m.begin() + (kLongReplyDescriptorOffset - t));
  return m;
}

}  // namespace dataserver
