/*
 * Packs statements, holders and value trees into a flat buffer, reads them back and compares
 * bytes, sizes and error codes. Packing takes two calls: one without a buffer returns the length,
 * the next fills a buffer of that length. The parts follow each other depth first, each padded to
 * a multiple of 8, and name one another by base address plus offset, so writer and reader must be
 * given the same base and byte order. Other tests damage a good packing and expect the reader to
 * refuse it.
 */
#include "engine/wire/packed_statement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_literals.h"
#include "engine/wire/tests/every_statement.h"
#include "engine/wire/tests/tree_builders.h"

namespace brenvox::wire {
namespace {

using namespace test_trees;
using PackedBytes = std::vector<std::uint8_t>;

// The high byte of 0x10 makes pointers easy to spot in the expected bytes: offset 64 packs as 40
// 00 00 10 in little-endian order and as 10 00 00 40 in big-endian order.
constexpr std::uint32_t kBase = 0x10000000;
// In these three type words the bits above the low twelve equal the number of value bytes the
// literals carry: 0x400D >> 12 = 4, 0x100B >> 12 = 1 and 0x5006 >> 12 = 5.
constexpr TypeWord kInteger = 0x400D;
constexpr TypeWord kBoolean = 0x100B;
constexpr TypeWord kChar5 = 0x5006;
constexpr OperatorWord kEqual = 0x18120000;
constexpr OperatorWord kAnd = 0x101A0000;

// Asks for the length with a null buffer, then packs into a vector of that length. The second call
// must return the same number, or the vector would not match what was written.
PackedBytes pack(const StatementRecord& s, ByteOrder order = ByteOrder::little) {
  PackedBytes out(pack_statement(s, kBase, order, nullptr, 0));
  EXPECT_EQ(pack_statement(s, kBase, order, out.data(), static_cast<std::uint32_t>(out.size())), out.size());
  return out;
}

// Takes over the query tree, so each call needs a newly built holder.
SelectStatement select_of(std::unique_ptr<ExprHolder> query) {
  SelectStatement s;
  s.query = std::move(query);
  return s;
}

// A SELECT over one table leaf: the record, the holder and the leaf.
TEST(PackedStatement, SelectOfOneTableLeafPacksToGoldenBytes) {
  SelectStatement s = select_of(holder(table_leaf(0)));
  s.reply_size = 0x1234;
  s.row_limit = 1;
  const PackedBytes packed = pack(StatementRecord(std::move(s)));
  // The record takes 64 bytes, the holder 12 padded to 16 and the leaf 16, which makes 96. The
  // leaf for table 0 is zero throughout, so nothing is set from 80 on.
  PackedBytes golden(96, 0);
  golden[46] = op::kSelect;
  golden[52] = 0x34, golden[53] = 0x12;    // reply size
  golden[56] = 1;                          // row limit
  golden[60] = 64, golden[63] = 0x10;      // holder at base + 64
  golden[64] = 80, golden[67] = 0x10;      // holder's plan at base + 80
  EXPECT_EQ(packed, golden);
}

TEST(PackedStatement, TooSmallABufferCopiesOnlyWholePartsAndReportsTheFullLength) {
  const StatementRecord s = select_of(holder(table_leaf(3)));
  const PackedBytes full = pack(s);
  struct Case {
    std::uint32_t size;
    std::size_t copied;  // leading bytes equal to the full packing
  };
  // The sizes lie on both sides of each part's end. At 79 the holder is left out although its 12
  // bytes would fit, because its padded 16 do not; 95 does the same to the leaf. The returned
  // length stays 96 each time.
  for (const Case c : {Case{0, 0}, Case{63, 0}, Case{64, 64}, Case{79, 64}, Case{80, 80}, Case{95, 80}}) {
    SCOPED_TRACE(c.size);
    // The 0xAA filling shows which bytes the packer left alone, so a part written halfway would be
    // noticed.
    PackedBytes out(full.size(), 0xAA);
    EXPECT_EQ(pack_statement(s, kBase, ByteOrder::little, out.data(), c.size), full.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.copied, full.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + c.copied, out.end(), [](std::uint8_t b) { return b == 0xAA; }));
  }
}

TEST(PackedStatement, RestrictionWithAConditionPacksBigEndianDepthFirst) {
  auto where = over(PlanOperation::restriction, table_leaf(0));
  where->condition = op2(kEqual, column(0, 2, kInteger), literal(kInteger, {0, 0, 0, 7}));
  const StatementRecord s = select_of(holder(std::move(where), {{5, 0x00042001}}));
  const PackedBytes packed = pack(s, ByteOrder::big);
  // record 0..64, holder 64..84 (88), restriction 88..104, leaf 104..120,
  // operator 120..144, column 144..168, literal 168..184.
  ASSERT_EQ(packed.size(), 184u);
  // The holder has the plan pointer to 88, a zero word, the table count 1 and then the two words
  // of the table, 5 and 0x00042001. That is 12 + 8 = 20 bytes, so it ends at 84 and the next part
  // starts at 88.
  const PackedBytes holder_bytes(packed.begin() + 64, packed.begin() + 84);
  EXPECT_EQ(holder_bytes, (PackedBytes{0x10, 0, 0, 88, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0x04, 0x20, 0x01}));
  // The operation, 3, is the second word; the pointers to the input at 104 and the condition at
  // 120 follow. The input is laid out before the condition, which decides both offsets.
  const PackedBytes restriction(packed.begin() + 88, packed.begin() + 104);
  EXPECT_EQ(restriction, (PackedBytes{0, 0, 0, 0, 0, 0, 0, 3, 0x10, 0, 0, 104, 0x10, 0, 0, 120}));
  // Kind 5, the type, the operator word and a zero word come first, then one pointer per operand.
  // The operands' parts follow in the same order, at 144 and 168.
  const PackedBytes op(packed.begin() + 120, packed.begin() + 144);
  EXPECT_EQ(op, (PackedBytes{0, 5, 0, 0, 0, 0, 0x10, 0x0B, 0x18, 0x12, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 144,
                       0x10, 0, 0, 168}));
  // A literal is a 12-byte head followed by its value. The value is copied as raw bytes, so 00 00
  // 00 07 looks the same in either byte order.
  const PackedBytes value(packed.begin() + 168, packed.begin() + 184);
  EXPECT_EQ(value, (PackedBytes{0, 2, 0, 0, 0, 0, 0x40, 0x0D, 0, 0, 0, 0, 0, 0, 0, 7}));
}

TEST(PackedStatement, PartSizesFollowTheirCounts) {
  // A CHAR(5) literal takes 17 bytes, 24 reserved.
  EXPECT_EQ(pack_value_tree(*literal(kChar5, {'a', 'b', 'c', 'd', 'e'}), kBase, ByteOrder::little, nullptr, 0),
            24u);
  // A one-row INSERT whose row field is 33: 68 + 64 = 132 bytes, 136 reserved.
  InsertRowStatement insert;
  insert.stored_length = 24;
  insert.row.assign(56, 0x5A);
  EXPECT_EQ(pack(StatementRecord(std::move(insert))).size(), 136u);
  // An UPDATE of all rows with two SET values: 64 + 16, then two literals.
  UpdateStatement update;
  update.all_rows = 1;
  // If it were sent, the holder would add 16 bytes and its leaf another 16; the expected sum has
  // room for neither.
  update.where = holder(table_leaf(0));  // not sent for all rows
  update.sets.push_back({1, literal(kInteger, {1, 0, 0, 0})});
  // The literals take 12 + 4 = 16 bytes and 12 + 1 = 13, padded to 16.
  update.sets.push_back({2, literal(kBoolean, {1})});
  EXPECT_EQ(pack(StatementRecord(std::move(update))).size(), 80u + 16u + 16u);
  // A node of an unknown kind is left out whole; what points at it then
  // names nothing, and the reader refuses the buffer.
  auto broken = op2(kEqual, column(0, 1, kInteger), column(0, 2, kInteger));
  broken->operands[1]->kind = static_cast<ValueKind>(kUnusedValueKind);
  PackedBytes out(pack_value_tree(*broken, kBase, ByteOrder::little, nullptr, 0));
  // The operator and the first column take 24 bytes each; the second column adds nothing.
  ASSERT_EQ(out.size(), 48u);
  pack_value_tree(*broken, kBase, ByteOrder::little, out.data(), 48);
  std::unique_ptr<OptimizerNode> read;
  EXPECT_EQ(read_packed_value_tree(out.data(), out.size(), kBase, ByteOrder::little, read),
            err::kRecordInconsistent);
  // So is a list with more elements than its count can say.
  auto list = std::make_unique<OptimizerNode>();
  list->kind = ValueKind::list;
  // 0x10000 is one more than a 16-bit count can hold. The elements stay null because only their
  // number matters, and a length of 0 reports that nothing was packed.
  list->operands.resize(0x10000);
  EXPECT_EQ(pack_value_tree(*list, kBase, ByteOrder::little, nullptr, 0), 0u);
}

// What was read is packed a second time and compared with the first packing, so a field that the
// reader drops or misplaces shows up as a differing byte.
TEST(PackedStatement, EveryStatementAndNodeSurvivesPackingAndReading) {
  const std::vector<StatementRecord> statements = every_statement();
  for (const StatementRecord& s : statements) {
    SCOPED_TRACE(s.index());
    for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
      const PackedBytes packed = pack(s, order);
      StatementRecord read;
      ASSERT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, order, read), 0);
      EXPECT_EQ(read.index(), s.index());
      EXPECT_EQ(pack(read, order), packed);
    }
  }
}

// A reader that keys on the bytes received zeroes each literal's value
// where the reader says it lay: the places must hold exactly those values.
TEST(PackedStatement, LiteralPlacesNameTheBytesOfEachLiteralsValue) {
  std::size_t places = 0;
  for (const StatementRecord& s : every_statement()) {
    SCOPED_TRACE(s.index());
    for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
      const PackedBytes packed = pack(s, order);
      StatementRecord read;
      std::vector<LiteralPlace> literals(1);  // what was there before is dropped
      ASSERT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, order, read, literals), 0);
      for (const LiteralPlace& place : literals) {
        ASSERT_NE(place.node, nullptr);
        EXPECT_EQ(place.node->kind, ValueKind::literal);
        // This has to hold before the comparison below, which builds a range from the place and
        // must stay inside the buffer.
        ASSERT_LE(place.offset + place.length, packed.size());
        EXPECT_EQ(PackedBytes(packed.begin() + place.offset, packed.begin() + place.offset + place.length),
                  place.node->value);
      }
      places += literals.size();
    }
  }
  // Without this check the loops above would also pass if no literal were ever reported.
  EXPECT_GT(places, 0u);
  std::vector<LiteralPlace> literals;
  StatementRecord read;
  // Eight bytes are too few for a record. After the refusal the list must be empty, so that a
  // caller cannot act on places from a buffer that was turned down.
  const PackedBytes bad(8, 0xFF);
  EXPECT_NE(read_packed_statement(bad.data(), bad.size(), kBase, ByteOrder::little, read, literals), 0);
  EXPECT_TRUE(literals.empty());
}

TEST(PackedStatement, HoldersAndValueTreesReadAtTheirOwnBase) {
  const auto h = holder(over(PlanOperation::restriction, table_leaf(0)), {{1, 2}});
  h->plan->condition = literal(kBoolean, {0});
  // The holder takes 12 + 8 = 20 bytes, padded to 24, so its plan pointer reads 0x4000 + 24 =
  // 0x4018. That address lies below 0x5000, the base tried further down.
  PackedBytes packed(pack_holder(*h, 0x4000, ByteOrder::little, nullptr, 0));
  pack_holder(*h, 0x4000, ByteOrder::little, packed.data(), static_cast<std::uint32_t>(packed.size()));
  ExprHolder read;
  ASSERT_EQ(read_packed_holder(packed.data(), packed.size(), 0x4000, ByteOrder::little, read), 0);
  ASSERT_EQ(read.tables.size(), 1u);
  EXPECT_EQ(read.plan->operation, PlanOperation::restriction);
  EXPECT_EQ(read.plan->condition->value, PackedBytes{0});
  // The same bytes read at another base are refused: their pointers name
  // nothing inside the buffer.
  EXPECT_EQ(read_packed_holder(packed.data(), packed.size(), 0x5000, ByteOrder::little, read),
            err::kRecordInconsistent);

  std::unique_ptr<OptimizerNode> value;
  const auto tree = op2(kEqual, column(0, 1, kInteger), literal(kInteger, {1, 2, 3, 4}));
  // The length does not depend on the base, so it can be asked for with base 0 and the packing
  // done at 0x100.
  PackedBytes packed_value(pack_value_tree(*tree, 0, ByteOrder::big, nullptr, 0));
  pack_value_tree(*tree, 0x100, ByteOrder::big, packed_value.data(), static_cast<std::uint32_t>(packed_value.size()));
  ASSERT_EQ(read_packed_value_tree(packed_value.data(), packed_value.size(), 0x100, ByteOrder::big, value), 0);
  EXPECT_EQ(value->operands[1]->value, (PackedBytes{1, 2, 3, 4}));
}

// Builds just the fixed part as raw bytes, with the statement kind at 46. fixed_bytes must be
// greater than 48, since that byte is written too.
DataDefinitionStatement data_definition(std::uint8_t kind, std::size_t fixed_bytes) {
  DataDefinitionStatement d;
  d.record.assign(fixed_bytes, 0);
  d.record[46] = kind;
  d.record[48] = 7;  // the database number, say
  return d;
}

// An entry without components gets kind 1 and one with components kind 0. A name must be shorter
// than the name array, because strcpy copies its terminator as well.
TableColumnEntry column_entry(std::uint16_t number, const char* name, std::vector<std::uint16_t> components) {
  TableColumnEntry c;
  c.number = number;
  std::strcpy(c.name, name);
  c.kind = components.empty() ? 1 : 0;
  c.type_or_domain = kInteger;
  c.components = std::move(components);
  return c;
}

// The record's 140 bytes are padded to 144, the literal's 13 to 16 and the empty text, a lone
// terminator, to 8. From 128 on the record gives the tree size 16, the tree at base + 144 and the
// text at base + 160.
TEST(PackedStatement, RuleWithoutTextGetsAnEmptyOneAfterItsTree) {
  DataDefinitionStatement rule = data_definition(op::kCreateRule, 140);
  rule.rule = literal(kBoolean, {1});
  const PackedBytes packed = pack(StatementRecord(std::move(rule)));
  ASSERT_EQ(packed.size(), 144u + 16u + 8u);
  EXPECT_EQ(PackedBytes(packed.begin() + 128, packed.begin() + 140),
            (PackedBytes{16, 0, 0, 0, 144, 0, 0, 0x10, 160, 0, 0, 0x10}));  // tree size, tree, text
  EXPECT_EQ(packed[160], 0);
  StatementRecord read;
  ASSERT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, ByteOrder::little, read), 0);
  EXPECT_EQ(std::get<DataDefinitionStatement>(read).text, std::string());
}

TEST(PackedStatement, DataDefinitionRecordsSurvivePackingAndReading) {
  std::vector<StatementRecord> statements;
  DataDefinitionStatement table = data_definition(op::kCreateTable, 124);
  table.columns.push_back(column_entry(1, "street", {}));
  table.columns.push_back(column_entry(256, "address", {0, 2}));
  statements.push_back(std::move(table));
  DataDefinitionStatement view = data_definition(op::kCreateView, 144);
  view.columns.push_back(column_entry(1, "total", {}));
  view.view = holder(table_leaf(0), {{7, 0x00001001}});
  view.view_words = {0x400D};
  view.text = "create view v as select total from t";
  statements.push_back(std::move(view));
  DataDefinitionStatement grant = data_definition(op::kGrant, 80 + 32);
  grant.record[76] = 1;  // one grantee entry of 32 bytes
  grant.record[80] = 'u';
  grant.privilege_columns = {2, 5};
  statements.push_back(std::move(grant));

  // A column entry takes 48 bytes, or 56 with two components. In the view the holder with one
  // table takes 20 bytes padded to 24, the leaf 16 and the single view word 8; the text has 36
  // characters and a terminator, 37 bytes padded to 40. The grant's two column numbers are padded
  // to 8.
  const std::size_t sizes[] = {136 + 48 + 56, 152 + 48 + 24 + 16 + 8 + 40, 112 + 8};
  for (std::size_t k = 0; k < statements.size(); ++k) {
    SCOPED_TRACE(k);
    const PackedBytes packed = pack(statements[k]);
    EXPECT_EQ(packed.size(), sizes[k]);
    StatementRecord read;
    ASSERT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, ByteOrder::little, read), 0);
    EXPECT_EQ(pack(read), packed);
  }
  // A view whose tree size disagrees with its tree is refused.
  PackedBytes packed = pack(statements[1]);
  // Byte 124 belongs to the stated tree size. The pointers stay as they were, so the refusal has
  // to come from comparing that size with the tree.
  packed[124] += 8;
  StatementRecord read;
  EXPECT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, ByteOrder::little, read),
            err::kRecordInconsistent);
  // So is a text without its terminator.
  packed = pack(statements[1]);
  // The text fills 37 of its 40 bytes, so its terminator is the fourth byte from the end. The
  // three padding zeros behind it are cut off as well, or one of them would end the text.
  packed[packed.size() - 4] = 'x';  // the text's terminator
  packed.resize(packed.size() - 3);
  EXPECT_EQ(read_packed_statement(packed.data(), packed.size(), kBase, ByteOrder::little, read),
            err::kRecordInconsistent);
  // Records without separate parts are not packed.
  EXPECT_EQ(pack_statement(StatementRecord(data_definition(23, 160)), kBase, ByteOrder::little, nullptr, 0), 0u);
}

// The bytes replace what stands at the offset "at" in the packed buffer, whose length stays the
// same.
struct Corruption {
  const char* what;
  std::size_t at;
  std::vector<std::uint8_t> bytes;
};

// Each case changes bytes of the golden SELECT of a restriction (see the
// layout above, little-endian) and must be refused.
TEST(PackedStatement, ReaderRefusesMalformedBuffers) {
  auto where = over(PlanOperation::restriction, table_leaf(0));
  where->condition = op2(kEqual, column(0, 2, kInteger), literal(kInteger, {7, 0, 0, 0}));
  const PackedBytes good = pack(select_of(holder(std::move(where), {{5, 6}})));
  ASSERT_EQ(good.size(), 184u);
  // Offsets are the start of a part plus a field: 72 is the table count at 64 + 8, 92 the
  // operation at 88 + 4, 128 the operator word at 120 + 8 and 172 the literal's type at 168 + 4.
  // Type 0x0010000D claims 0x100 = 256 value bytes where four remain. A holder pointer to 72 is
  // inside the buffer and still refused, because the holder must start right behind the record, at
  // 64.
  const Corruption cases[] = {
      {"unknown statement kind", 46, {58}},
      {"holder pointer missing", 60, {0, 0, 0, 0}},
      {"holder pointer past its place", 60, {72, 0, 0, 0x10}},
      {"holder pointer before its place", 60, {0, 0, 0, 0x10}},
      {"holder's table count beyond the buffer", 72, {0xFF, 0xFF}},
      {"plan operation 13", 92, {13}},
      {"restriction without a condition", 100, {0, 0, 0, 0}},
      {"value kind 7", 120, {7}},
      {"value kind 9", 120, {9}},
      {"operator with three operands", 128, {0, 0, 0x13, 0x18}},
      {"literal longer than the buffer", 172, {0x0D, 0x00, 0x10, 0}},
      {"operand pointing back at its operator", 136, {120, 0, 0, 0x10}},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    PackedBytes bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    StatementRecord read;
    EXPECT_EQ(read_packed_statement(bad.data(), bad.size(), kBase, ByteOrder::little, read),
              err::kRecordInconsistent);
  }
  StatementRecord read;
  // 47 ends just behind the kind byte at 46, 64 has the record but no holder, and 170 stops two
  // bytes into the literal.
  for (std::size_t size : {std::size_t{0}, std::size_t{47}, std::size_t{64}, std::size_t{170}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(read_packed_statement(good.data(), size, kBase, ByteOrder::little, read),
              err::kRecordInconsistent);
  }
  // Eight spare bytes that belong to no part are refused too, so the parts have to use up the
  // buffer.
  PackedBytes longer = good;
  longer.resize(good.size() + 8);
  EXPECT_EQ(read_packed_statement(longer.data(), longer.size(), kBase, ByteOrder::little, read),
            err::kRecordInconsistent);
  // The last part's padding may be left off, but nothing more.
  const auto text = literal(kChar5, {'a', 'b', 'c', 'd', 'e'});
  PackedBytes packed(24);
  pack_value_tree(*text, kBase, ByteOrder::little, packed.data(), 24);
  std::unique_ptr<OptimizerNode> value;
  // The head and five characters make 12 + 5 = 17 bytes; at 16 the last character is missing.
  EXPECT_EQ(read_packed_value_tree(packed.data(), 17, kBase, ByteOrder::little, value), 0);
  EXPECT_EQ(read_packed_value_tree(packed.data(), 16, kBase, ByteOrder::little, value),
            err::kRecordInconsistent);
}

TEST(PackedStatement, ReaderRefusesTreesDeeperThanItsLimit) {
  // Depth counts nodes. The literal is the first, and each turn of the loop wraps one conversion
  // around the tree so far, so the loop starts at 1 and the last conversion made is the root.
  auto build = [](unsigned depth) {
    auto n = std::make_unique<OptimizerNode>();
    n->kind = ValueKind::literal;
    n->type = kBoolean;
    n->value = {1};
    for (unsigned i = 1; i < depth; ++i) {
      auto conversion = std::make_unique<OptimizerNode>();
      conversion->kind = ValueKind::conversion;
      conversion->type = kBoolean;
      conversion->operands.push_back(std::move(n));
      n = std::move(conversion);
    }
    return n;
  };
  // A chain of exactly kMaxPackedTreeDepth nodes is still read, and one node more is refused.
  for (unsigned depth : {kMaxPackedTreeDepth, kMaxPackedTreeDepth + 1}) {
    const auto tree = build(depth);
    PackedBytes packed(pack_value_tree(*tree, kBase, ByteOrder::little, nullptr, 0));
    pack_value_tree(*tree, kBase, ByteOrder::little, packed.data(), static_cast<std::uint32_t>(packed.size()));
    std::unique_ptr<OptimizerNode> read;
    EXPECT_EQ(read_packed_value_tree(packed.data(), packed.size(), kBase, ByteOrder::little, read),
              depth <= kMaxPackedTreeDepth ? 0 : err::kRecordInconsistent);
  }
}

}  // namespace
}  // namespace brenvox::wire
