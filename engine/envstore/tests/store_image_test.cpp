// The store file's byte format, driven through an in-memory file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/envstore/store_image.h"
#include "engine/envstore/tests/memory_io.h"

namespace brenvox::envstore {
namespace {

// The image member only creates the file: after construction io holds an empty store. put and get
// use images of their own, so only the bytes in io carry over between calls.
struct Store {
  MemoryIo io;
  StoreImage image{std::malloc, std::free};

  Store() {
    EXPECT_EQ(image.start_new(), 0);
    EXPECT_EQ(image.flush(io), 0);
  }
  // Every access reloads the file, as a separate process would see it.
  ErrorWord put(std::int16_t item, const char* text) {
    StoreImage img{std::malloc, std::free};
    ErrorWord err = img.load(io);
    if (err) return err;
    err = img.put_text(io, item, text);
    // Whether to flush depends on modified, not on err; an error from put_text takes precedence
    // over one from the flush.
    ErrorWord flush_err = img.modified ? img.flush(io) : 0;
    return err ? err : flush_err;
  }
  std::string get(std::int16_t item, ErrorWord* result = nullptr, std::size_t size = 512) {
    StoreImage img{std::malloc, std::free};
    // The filler exposes a missing terminator: the text would run on into 0x7F characters and fail
    // the comparison.
    std::string buf(size, '\x7f');
    ErrorWord err = img.load(io);
    if (!err) err = img.read_item(io, item, buf.data(), size);
    if (result) *result = err;
    return err ? std::string("<error>") : std::string(buf.c_str());
  }
  // Numbers are stored big-endian: bytes 02 58 give 0x0258. There is no bounds check, so off + 1
  // must lie inside the file.
  std::uint16_t u16(std::size_t off) const { return (io.bytes[off] << 8) | io.bytes[off + 1]; }
  std::uint16_t record_count() const { return u16(28); }
};

// Turns pairs of hex digits into bytes. Spaces may stand only between pairs, and a group needs an
// even number of digits, because a step consumes two characters.
std::vector<std::uint8_t> hex(const char* text) {
  std::vector<std::uint8_t> out;
  for (const char* p = text; *p;) {
    if (*p == ' ') { ++p; continue; }
    out.push_back(static_cast<std::uint8_t>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
  }
  return out;
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t off, std::size_t n) {
  return {v.begin() + off, v.begin() + off + n};
}

TEST(StoreFormat, NewStoreIsHeaderAndOneEmptyOverflowSlot) {
  Store s;
  // 32 header bytes plus 600 slots of 4 bytes make 2432, which is also 38 * 64; record n therefore
  // starts at (n + 37) * 64.
  ASSERT_EQ(s.io.bytes.size(), 2432u);
  EXPECT_EQ(slice(s.io.bytes, 0, 36),
            hex("0258 FFFF 00000DC3 00000000 A9E317EE 00000000 00000000 0001 0000 0000 0000"
                "8000 0000"));
  for (std::size_t i = 36; i < 2432; ++i) ASSERT_EQ(s.io.bytes[i], 0) << i;
}

TEST(StoreFormat, ItemRecordsAndDirectoryGoldenBytes) {
  Store s;
  ASSERT_EQ(s.put(157, "3523"), 0);
  ASSERT_EQ(s.put(-7, "Illegal token: %s"), 0);
  ASSERT_EQ(s.io.bytes.size(), 2432u + 2 * 64);
  // Header: three slots, no free record, two records.
  EXPECT_EQ(slice(s.io.bytes, 24, 8), hex("0003 0000 0002 0000"));
  // Slots sorted by item number: -32768 (no data), -7 -> record 2, 157 -> record 1.
  EXPECT_EQ(slice(s.io.bytes, 32, 12), hex("8000 0000 FFF9 0002 009D 0001"));
  // A record holds item number, next record and data length, two bytes each, then 58 data bytes.
  // The length includes the terminator: "3523" gives 5, and the 17 characters of item -7 give
  // 0x12.
  std::vector<std::uint8_t> rec1 = hex("009D 0000 0005 33353233 00");
  rec1.resize(64);
  EXPECT_EQ(slice(s.io.bytes, 38 * 64, 64), rec1);
  std::vector<std::uint8_t> rec2 = hex("FFF9 0000 0012");
  for (char c : std::string("Illegal token: %s")) rec2.push_back(static_cast<std::uint8_t>(c));
  rec2.resize(64);
  EXPECT_EQ(slice(s.io.bytes, 39 * 64, 64), rec2);
  EXPECT_EQ(s.get(-7), "Illegal token: %s");
}

// A 64-byte record has 6 header bytes, leaving 58 for data. 57 characters and the zero just fit;
// 58 characters make 59 bytes, split into 58 and 1.
TEST(StoreFormat, FiftySevenCharactersTakeOneRecordFiftyEightTakeTwo) {
  Store s;
  ASSERT_EQ(s.put(1, std::string(57, 'a').c_str()), 0);
  EXPECT_EQ(s.record_count(), 1);
  ASSERT_EQ(s.put(2, std::string(58, 'b').c_str()), 0);
  EXPECT_EQ(s.record_count(), 3);
  // Record 2 is full and chains to record 3, which holds the last zero byte.
  EXPECT_EQ(slice(s.io.bytes, 39 * 64, 6), hex("0002 0003 003A"));
  EXPECT_EQ(slice(s.io.bytes, 40 * 64, 7), hex("0002 0000 0001 00"));
  EXPECT_EQ(s.get(2), std::string(58, 'b'));
}

TEST(StoreFormat, RewriteReusesFreedRecordsBeforeGrowing) {
  Store s;
  ASSERT_EQ(s.put(9, std::string(120, 'x').c_str()), 0);  // 121 bytes: records 1, 2, 3
  ASSERT_EQ(s.record_count(), 3);
  ASSERT_EQ(s.put(9, std::string(60, 'y').c_str()), 0);  // two records
  EXPECT_EQ(s.record_count(), 3);
  // Freed in chain order, each becoming the list head: 3, 2, 1. The new
  // chain took 3 and 2, leaving record 1 free with no successor.
  EXPECT_EQ(s.u16(26), 1);
  EXPECT_EQ(slice(s.io.bytes, 38 * 64, 6), hex("0000 0000 0000"));
  // The overflow item takes the first slot, so item 9 has the second, at offset 36, with its
  // record number at 38.
  EXPECT_EQ(s.u16(32 + 4 + 2), 3);  // item 9's first record
  EXPECT_EQ(s.get(9), std::string(60, 'y'));
  ASSERT_EQ(s.put(10, "z"), 0);
  EXPECT_EQ(s.record_count(), 3);
  EXPECT_EQ(s.u16(26), 0);
  EXPECT_EQ(s.get(10), "z");
}

TEST(StoreFormat, NullTextCreatesAnEmptyItemAndLeavesAnExistingOne) {
  Store s;
  // The item gets a slot but no record, so it reads as empty text instead of not found, and the
  // record count stays 0.
  ASSERT_EQ(s.put(4, nullptr), 0);
  EXPECT_EQ(s.get(4), "");
  EXPECT_EQ(s.record_count(), 0);
  ASSERT_EQ(s.put(4, "kept"), 0);
  ASSERT_EQ(s.put(4, nullptr), 0);
  EXPECT_EQ(s.get(4), "kept");
}

TEST(StoreFormat, ReadingIntoShortBufferCutsAndTerminates) {
  Store s;
  ASSERT_EQ(s.put(3, "abcdefghij"), 0);
  // The size includes the terminator: 5 leaves room for four characters, and 11 is just enough for
  // all ten.
  EXPECT_EQ(s.get(3, nullptr, 5), "abcd");
  EXPECT_EQ(s.get(3, nullptr, 11), "abcdefghij");
  ErrorWord err = 0;
  s.get(77, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreItemNotFound, 0));
}

TEST(StoreFormat, SlotsBeyondSixHundredMoveIntoTheOverflowItem) {
  Store s;
  StoreImage img{std::malloc, std::free};
  ASSERT_EQ(img.load(s.io), 0);
  // These 599 items and the overflow item's slot fill the 600 places. Null text uses no records,
  // which is why item 1000 gets record 1 below.
  for (int i = 1; i < 600; ++i) ASSERT_EQ(img.put_text(s.io, static_cast<std::int16_t>(i), nullptr), 0);
  EXPECT_EQ(img.slot_count(), 600u);
  EXPECT_EQ(img.room(), 600u);
  ASSERT_EQ(img.put_text(s.io, 1000, "six hundred and first"), 0);
  EXPECT_EQ(img.slot_count(), 601u);
  // Room grows in steps of 40: the 601st slot raises it to 640, the 641st further down to 680.
  EXPECT_EQ(img.room(), 640u);
  ASSERT_EQ(img.flush(s.io), 0);
  // The 601st slot (item 1000, record 1) is the overflow item's data.
  EXPECT_EQ(s.u16(24), 601);
  EXPECT_EQ(s.u16(32), 0x8000);
  std::uint16_t first = s.u16(34);
  ASSERT_EQ(first, 2);
  EXPECT_EQ(slice(s.io.bytes, (first + 37) * 64, 10), hex("8000 0000 0004 03E8 0001"));
  EXPECT_EQ(s.get(1000), "six hundred and first");

  // Each put reloads the store, so the overflow list is read back and extended every time, ending
  // at 41 slots or 164 bytes.
  for (int i = 1001; i <= 1040; ++i) ASSERT_EQ(s.put(static_cast<std::int16_t>(i), "v"), 0);
  StoreImage again{std::malloc, std::free};
  ASSERT_EQ(again.load(s.io), 0);
  EXPECT_EQ(again.slot_count(), 641u);
  EXPECT_EQ(again.room(), 680u);
  EXPECT_EQ(s.get(1040), "v");
  EXPECT_EQ(s.get(599), "");
}

TEST(StoreFormat, WrongSignatureIsUnrecognizable) {
  Store s;
  s.io.bytes[13] ^= 1;
  ErrorWord err = 0;
  s.get(1, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreUnrecognizable, 0));
}

TEST(StoreFormat, RecordNumbersNeverWrapPast65535) {
  Store s;
  ASSERT_EQ(s.put(1, std::string(100, 'q').c_str()), 0);  // records 1 and 2
  const std::vector<std::uint8_t> before = [&] {
    auto b = s.io.bytes;
    b[28] = 0xFF;  // claim 65,535 records: no record can be appended
    b[29] = 0xFF;
    return b;
  }();
  s.io.bytes = before;
  EXPECT_EQ(s.put(2, "new"), make_error_word(err::kStoreNoMoreSlots, 0));
  // Comparing the whole file shows that the failed put left neither a slot for item 2 nor a
  // changed record.
  EXPECT_EQ(s.io.bytes, before);
  // Replacing item 1 can reuse its own two records.
  EXPECT_EQ(s.put(1, "short"), 0);
  EXPECT_EQ(s.get(1), "short");
}

TEST(StoreFormat, DamagedChainsAreReportedNotFollowed) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };
  // The 101 bytes of item 1 put 58 in record 1 and 43 in record 2, giving the cases a two-record
  // chain to damage.
  const std::size_t rec1 = 38 * 64, rec2 = 39 * 64;
  const Case cases[] = {
      {"chain loops back to itself", rec2 + 2, hex("0002")},
      {"record of another item", rec2, hex("0063")},
      {"length above 58", rec1 + 4, hex("0040")},
      {"next beyond the last record", rec1 + 2, hex("0009")},
      {"slot points past the records", 32 + 6, hex("0007")},
      {"directory out of order", 32, hex("7FFF")},
  };
  for (const Case& c : cases) {
    Store s;
    ASSERT_EQ(s.put(1, std::string(100, 'q').c_str()), 0);
    std::copy(c.bytes.begin(), c.bytes.end(), s.io.bytes.begin() + c.offset);
    ErrorWord err = 0;
    s.get(1, &err);
    EXPECT_EQ(err, make_error_word(err::kStoreCorrupted, 0)) << c.what;
  }
}

TEST(StoreFormat, DamagedOrTruncatedFilesNeverCrash) {
  Store base;
  // Items run from -2000 to 2543 in steps of 7. At 650 they exceed the 600 fixed slots, so
  // overflow data exists to be damaged too.
  for (int i = 0; i < 650; ++i)
    ASSERT_EQ(base.put(static_cast<std::int16_t>(i * 7 - 2000), std::string(i % 130, 'a' + i % 26).c_str()), 0);
  ASSERT_GT(base.io.bytes.size(), 2432u);
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    Store s;
    s.io.bytes = base.io.bytes;
    if (round % 4 == 0) {
      s.io.bytes.resize(rng() % s.io.bytes.size());
    } else {
      int flips = 1 + static_cast<int>(rng() % 8);
      for (int f = 0; f < flips; ++f) {
        // Favour the header, the directory and record headers.
        std::size_t at = (f % 2) ? rng() % 2432 : (38 + rng() % 500) * 64 + rng() % 6;
        if (at < s.io.bytes.size()) s.io.bytes[at] = static_cast<std::uint8_t>(rng());
      }
    }
    // Results are ignored because an error is acceptable here; the calls only have to return.
    // Items reach 2893, beyond the last one stored, a buffer can be a single byte, and later calls
    // work on what earlier puts left.
    for (int k = 0; k < 5; ++k) {
      auto item = static_cast<std::int16_t>((rng() % 700) * 7 - 2000);
      ErrorWord err = 0;
      s.get(item, &err, 1 + rng() % 200);
      s.put(item, std::string(rng() % 200, 'z').c_str());
    }
  }
}

}  // namespace
}  // namespace brenvox::envstore
