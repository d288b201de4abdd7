// The dictionary writer and the open-time check: what the writer lays out
// reads back through the views, and every damaged buffer is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/wire/dictionary_open.h"
#include "engine/wire/dictionary_views.h"
#include "engine/wire/dictionary_writer.h"
#include "engine/wire/tests/dictionary_fixture.h"

namespace brenvox::wire {
namespace {

using namespace dict;
namespace fx = fixture;

// Builds buffers with write_dictionary and checks them in two ways: by raw reads at fixed offsets
// in the bytes as written, and through the views once open_dictionary_buffer has checked and
// relocated them. The raw helpers turn the writer's pointers into buffer offsets, so the damage
// cases can find a field and overwrite it before the open, which must then fail with kCannotLoad.
// Written and opened buffers hold different pointer values, so raw_record works only on written
// bytes, while find works on an OpenedDictionary.
std::vector<std::uint8_t> written(const DictionaryModel& model) {
  std::vector<std::uint8_t> bytes;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not compile
  // in a function that returns one.
  EXPECT_EQ(write_dictionary(model, &bytes), err::kOk);
  return bytes;
}

std::uint32_t raw32(const std::vector<std::uint8_t>& b, std::size_t at) { return load_u32(&b[at], host_order()); }
void put_raw32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { store_u32(&b[at], v, host_order()); }
// A written pointer counts from kWriterBase, which stands for the byte at kDatabaseNumber, not for
// the buffer's start. In the golden layout below, 0x1000C8 is 200 past the base, and 200 + 24
// gives offset 224.
std::size_t offset_of(std::uint32_t pointer) { return pointer - kWriterBase + kDatabaseNumber; }

// The written offset of the record with this key, through array B.
std::size_t raw_record(const std::vector<std::uint8_t>& b, ObjectKey key) {
  // Arrays A and B follow the pool directly, with n four-byte pointers in each, so B starts 4 * n
  // after A. With one object and a pool of 160 bytes, A is at 244 and B at 248.
  const std::size_t n = load_u16(&b[kArea + kObjectCount], host_order());
  const std::size_t by_key = kArea + raw32(b, kArea + kPoolUsed) + 4 * n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = offset_of(raw32(b, by_key + 4 * i));
    if (raw32(b, at) == key) return at;
  }
  // The failure is recorded but the test runs on, so a caller given 0 goes on to work at the
  // buffer's start.
  ADD_FAILURE() << "no record " << key;
  return 0;
}

// Entries of by_key in an opened dictionary are already buffer offsets and need no offset_of. The
// view is given the address of d.bytes, so d must outlive it. A missing key yields a default
// RecordView without recording a failure.
RecordView find(const OpenedDictionary& d, ObjectKey key) {
  for (std::uint32_t at : d.by_key)
    if (RecordView(DictBytes(&d.bytes), at).key() == key) return RecordView(DictBytes(&d.bytes), at);
  return RecordView();
}

TEST(DictionaryBuffer, WrittenDictionaryReadsBackThroughTheViews) {
  const std::vector<std::uint8_t> bytes = written(fx::demo_dictionary());
  OpenedDictionary d;
  ASSERT_EQ(open_dictionary_buffer(bytes, host_order(), &d), err::kOk);
  const DictBytes b(&d.bytes);
  EXPECT_EQ(b.u32(kBase), kRelocatedBase);
  EXPECT_EQ(b.u32(kDatabaseNumber), fx::kDatabaseNumber);
  EXPECT_EQ(b.u32(kUserId), fx::kReaderId);
  EXPECT_STREQ(b.text(kUserName), "Reader");
  EXPECT_EQ(b.u16(kArea + kObjectCount), 12);
  EXPECT_EQ(b.u16(kArea + kTableCount), 3);
  EXPECT_EQ(b.u16(kArea + kViewCount), 1);
  ASSERT_EQ(d.by_key.size(), 12u);
  ASSERT_EQ(d.by_name.size(), 12u);

  // Array A: by owner then name, without regard to case.
  std::string names;
  // The expected order shows where '_' falls once case is ignored: it comes after the letters, as
  // in upper case, where 'S' is 0x53 and '_' is 0x5F. Hence orders_customer_fk precedes
  // order_counter; comparing in lower case would put order_counter ahead of Orders.
  for (std::uint32_t at : d.by_name) names += std::string(RecordView(b, at).owner()) + "." + RecordView(b, at).name() + " ";
  EXPECT_EQ(names,
            "Admin.amount_default Admin.amount_rule Admin.amount_t Admin.big_orders Admin.city_default "
            "Admin.customers Admin.customers_pk Admin.Orders Admin.orders_by_customer Admin.orders_customer_fk "
            "Admin.order_counter system.systables ");

  const RecordView customers = find(d, fx::kCustomers);
  EXPECT_EQ(customers.creator(), fx::kOwnerId);
  EXPECT_EQ(customers.simple_count(), 3);
  EXPECT_EQ(customers.composite_count(), 1);
  EXPECT_STREQ(customers.column(2).name(), "city");
  // column() follows the order of the model's columns, while column_by_name() follows the sorted
  // names: city, id, name, place.
  EXPECT_STREQ(customers.column_by_name(0).name(), "city");
  // The composite column stands after the three simple ones, at index 3 although its number is
  // 256. Its components are columns 2 and 3, so component(1) is city.
  const ColumnView place = customers.column(3);
  EXPECT_EQ(place.number(), 256);
  ASSERT_EQ(place.component_count(), 2);
  EXPECT_STREQ(place.component(1).name(), "city");
  EXPECT_FALSE(customers.column(0).component_type().nulls_ok());
  EXPECT_EQ(customers.table_key_count(), 1);
  EXPECT_EQ(customers.table_key(0).key(), fx::kCustomersKey);
  // Links to defaults, rules and owners lead to a record's body, so of_body is needed to get back
  // to the record. The domain link of a column, checked below, leads to the record itself and goes
  // straight into RecordView.
  EXPECT_EQ(RecordView::of_body(b, customers.column(2).default_body()).key(), fx::kCityDefault);

  const RecordView orders = find(d, fx::kOrders);
  const TypeComponentView amount = orders.column(2).component_type();
  EXPECT_TRUE(amount.domain_based());
  EXPECT_STREQ(RecordView(b, amount.domain_record()).name(), "amount_t");
  EXPECT_EQ(orders.table_index(0).index_column(0), 2);
  EXPECT_EQ(find(d, fx::kOrdersCustomerKey).key_referenced(0).key(), fx::kCustomers);

  const RecordView domain = find(d, fx::kAmountDomain);
  EXPECT_TRUE(domain.domain_simple());
  EXPECT_EQ(RecordView::of_body(b, domain.domain_rule_body()).key(), fx::kAmountRule);
  EXPECT_EQ(RecordView::of_body(b, find(d, fx::kAmountRule).rule_owner_body()).key(), fx::kAmountDomain);
  // This link ends at the column inside the customers table, not at the table's record, so it is
  // compared with a column offset.
  EXPECT_EQ(find(d, fx::kCityDefault).default_target(), customers.column(2).offset());

  const RecordView view = find(d, fx::kBigOrders);
  EXPECT_EQ(view.column_total(), 2u);
  EXPECT_EQ(view.view_source(1), 0x00010003u);
  // The fixture's query is the bytes 1 to 8, so finding 8 at index 7 shows that the last byte
  // arrived too.
  EXPECT_EQ(b.u8(view.view_query() + 7), 8);

  // Grants are read from d.privileges, a buffer apart from d.bytes. Grant 1 is the one on
  // customers, whose only column entry names column 2.
  const PrivilegeView grants(&d.privileges);
  ASSERT_EQ(grants.grant_count(), 2);
  EXPECT_EQ(grants.grant_object(1), fx::kCustomers);
  ASSERT_EQ(grants.column_grant_count(1), 1);
  EXPECT_EQ(grants.column_grant_number(1, 0), 2);
}

// The layout itself, offset by offset, for a table "o"."t" with one NOT
// NULL INTEGER column "c": these numbers are the format, not the writer's.
TEST(DictionaryBuffer, GoldenLayoutOfOneTable) {
  // The model is kept to one object and one column with one-letter names, so that each offset
  // below can be worked out by hand. A change that moves one of them changes the format that peers
  // read.
  DictionaryModel m;
  m.database_number = 3;
  m.user_name = "u";
  m.user_id = 2;
  DictObject t;
  t.key = make_object_key(OK_TABLE, 1);
  t.owner = "o";
  t.creator = 2;
  t.name = "t";
  DictColumn c;
  c.name = "c";
  c.number = 1;
  c.type = 0x400D;
  c.nulls_ok = false;
  t.table.columns = {c};
  m.objects = {t};
  const std::vector<std::uint8_t> b = written(m);
  ASSERT_EQ(b.size(), 252u);
  // Pointers can be followed within the table: 0x1000D0 at 188 leads to 208 + 24 = 232, the column
  // array, whose 0x1000B0 leads to 200, the column, whose 0x1000D4 leads to 236, the name "c".
  const struct {
    std::size_t offset, width;
    std::uint32_t value;
  } fields[] = {
      {24, 4, 3},           {68, 4, 2},           {76, 4, 0x100000},    {80, 4, 0},           // header
      {102, 2, 1},          {108, 2, 1},          {112, 4, 160},        {116, 4, 160},        // counts, pool
      {140, 4, 0x1000DC},   {144, 4, 0x1000E0},   {148, 4, 1},                                // arrays
      {152, 4, 0x1001},     {156, 4, 0x1000C8},   {160, 4, 2},          {164, 4, 0x1000CC},   // record
      {168, 4, 0},          {184, 2, 1},          {186, 2, 0},          {188, 4, 0x1000D0},   // table body
      {192, 4, 0x1000D8},   {196, 4, 0},
      {200, 4, 0x1000D4},   {204, 4, 0},          {208, 4, 0x400D},     {212, 4, 0},          // column
      {216, 2, 1},          {218, 2, 0},          {220, 2, 1},          {222, 2, 0},
      {224, 2, 'o'},        {228, 2, 't'},        {232, 4, 0x1000B0},   {236, 2, 'c'},        // names, arrays
      {240, 4, 0x1000B0},   {244, 4, 0x100080},   {248, 4, 0x100080},
  };
  for (const auto& f : fields) {
    const std::uint32_t value = f.width == 2 ? load_u16(&b[f.offset], host_order()) : raw32(b, f.offset);
    EXPECT_EQ(value, f.value) << "offset " << f.offset;
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[32]), "u");
  // Opened, the pointers are offsets from the buffer's start.
  OpenedDictionary d;
  // Opening replaces base-relative pointers by plain offsets: 0x1000C8 at 156 becomes 224 and
  // 0x1000D4 at 200 becomes 236. The array pointer at 140 becomes 0, since the arrays are now in
  // by_name and by_key.
  ASSERT_EQ(open_dictionary_buffer(b, host_order(), &d), err::kOk);
  EXPECT_EQ(raw32(d.bytes, 76), 24u);
  EXPECT_EQ(raw32(d.bytes, 156), 224u);
  EXPECT_EQ(raw32(d.bytes, 200), 236u);
  EXPECT_EQ(raw32(d.bytes, 140), 0u);
  EXPECT_EQ(d.by_key, std::vector<std::uint32_t>{152});
  // The two arrays of one pointer each, 8 bytes together, are no longer in the opened bytes: 252 -
  // 8 = 244.
  EXPECT_EQ(d.bytes.size(), 244u);
}

// With no objects the pool has no records and both arrays have no entries; that is a valid
// dictionary and must not be taken for a damaged one.
TEST(DictionaryBuffer, EmptyDictionaryOpens) {
  DictionaryModel empty;
  empty.database_number = 3;
  OpenedDictionary d;
  EXPECT_EQ(open_dictionary_buffer(written(empty), host_order(), &d), err::kOk);
  EXPECT_TRUE(d.by_key.empty());
}

TEST(DictionaryBuffer, WriterRefusesInconsistentModels) {
  // The indices rely on the order of objects in demo_dictionary: 0 customers, 1 orders, 3
  // big_orders, 4 the domain amount_t. Reordering the fixture would make these edits hit other
  // objects. The last case gives a kind with two bits set, where a key needs exactly one.
  const std::function<void(DictionaryModel&)> damages[] = {
      [](DictionaryModel& m) { m.objects[1].key = m.objects[0].key; },
      [](DictionaryModel& m) { m.objects[1].name = "CUSTOMERS"; },  // same (owner, name) in another case
      [](DictionaryModel& m) { m.objects[0].table.columns[2].default_key = make_object_key(OK_DEFAULT, 99); },
      [](DictionaryModel& m) { m.objects[1].table.columns[2].domain = fx::kCustomers; },
      [](DictionaryModel& m) { m.objects[0].name = std::string(kNameMax + 1, 'x'); },
      [](DictionaryModel& m) { m.objects[4].domain.components.clear(); },
      [](DictionaryModel& m) { m.objects[3].view.sources.pop_back(); },
      [](DictionaryModel& m) { m.objects[0].key = make_object_key(3, 10); },
  };
  for (std::size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    DictionaryModel m = fx::demo_dictionary();
    damages[i](m);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(write_dictionary(m, &bytes), err::kCannotLoad);
  }
}

// The sizes run from 0 to one byte short of the whole, so cuts inside the header, the pool, the
// arrays and the privilege block are all tried.
TEST(DictionaryBuffer, EveryTruncationIsRefused) {
  const std::vector<std::uint8_t> bytes = written(fx::demo_dictionary());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    OpenedDictionary d;
    ASSERT_EQ(open_dictionary_buffer(std::span(bytes.data(), size), host_order(), &d), err::kCannotLoad)
        << size;
  }
}

TEST(DictionaryBuffer, DamagedBuffersAreRefused) {
  using Bytes = std::vector<std::uint8_t>;
  const auto used = [](const Bytes& b) { return raw32(b, kArea + kPoolUsed); };
  const auto array_a = [&](const Bytes& b) { return kArea + used(b); };
  // The 12 is the number of objects in the demo dictionary and must change with it, or these cases
  // would damage bytes outside array B.
  const auto array_b = [&](const Bytes& b) { return kArea + used(b) + 4 * 12; };
  const auto table_body = [](const Bytes& b, ObjectKey k) { return raw_record(b, k) + kRecordHeaderSize; };
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"pool larger than the buffer", [&](Bytes& b) { put_raw32(b, kArea + kPoolUsed, used(b) + 4096); }},
      {"pool not a multiple of 4", [&](Bytes& b) { put_raw32(b, kArea + kPoolUsed, used(b) - 2); }},
      {"array pointer elsewhere", [&](Bytes& b) { put_raw32(b, kArea + kArrayByName, kWriterBase); }},
      {"record outside the pool", [&](Bytes& b) { put_raw32(b, array_b(b), kWriterBase + (1u << 20)); }},
      {"record below the base", [&](Bytes& b) { put_raw32(b, array_b(b), kWriterBase - 200); }},
      {"keys out of order",
       [&](Bytes& b) {
         // Swapping two neighbours leaves both pointers valid and present once, so only a check of
         // the order can refuse the buffer.
         const std::uint32_t first = raw32(b, array_b(b));
         put_raw32(b, array_b(b), raw32(b, array_b(b) + 4));
         put_raw32(b, array_b(b) + 4, first);
       }},
      {"names out of order",
       [&](Bytes& b) {
         const std::uint32_t first = raw32(b, array_a(b));
         put_raw32(b, array_a(b), raw32(b, array_a(b) + 4));
         put_raw32(b, array_a(b) + 4, first);
       }},
      {"record twice in array A", [&](Bytes& b) { put_raw32(b, array_a(b) + 4, raw32(b, array_a(b))); }},
      {"kind that is not one bit", [&](Bytes& b) { put_raw32(b, raw_record(b, fx::kCustomers), make_object_key(3, 10)); }},
      {"table count wrong", [&](Bytes& b) { store_u16(&b[kArea + kTableCount], 2, host_order()); }},
      {"name without its end",
       [&](Bytes& b) {
         const std::size_t name = offset_of(raw32(b, raw_record(b, fx::kCustomers) + kRecordName));
         // The loop includes index kNameMax, so kNameMax + 1 bytes in a row hold no terminator,
         // one more than the longest name allows.
         for (std::size_t i = 0; i <= kNameMax; ++i) b[name + i] = 'x';
       }},
      {"null object name", [&](Bytes& b) { put_raw32(b, raw_record(b, fx::kOrders) + kRecordName, 0); }},
      {"column count past the array",
       [&](Bytes& b) { store_u16(&b[table_body(b, fx::kCustomers) + kTableSimpleCount], 200, host_order()); }},
      {"columns shared by two tables",
       [&](Bytes& b) {
         const std::size_t c = table_body(b, fx::kCustomers), o = table_body(b, fx::kOrders);
         // The first three columns of customers are numbered 1, 2 and 3, just like those of
         // orders, so the numbering looks right and the sharing itself has to be noticed.
         put_raw32(b, o + kTableColumns, raw32(b, c + kTableColumns));
       }},
      {"rule pointing at a table",
       [&](Bytes& b) {
         // This is offset_of reversed: 16 steps over the record header to the body, and 24 is
         // taken off before the base is added. The pointer is a proper body pointer, only to a
         // table instead of a rule.
         put_raw32(b, table_body(b, fx::kOrders) + kTableRule, raw_record(b, fx::kCustomers) + 16 - 24 + kWriterBase);
       }},
      {"default linked to a non-column",
       [&](Bytes& b) {
         // The new target is the text of the name "Orders": inside the pool, but not the start of
         // a column.
         put_raw32(b, table_body(b, fx::kCityDefault) + kDefaultTarget, raw32(b, raw_record(b, fx::kOrders) + kRecordName));
       }},
      {"column numbered out of place",
       [&](Bytes& b) {
         // Two steps are needed: the table body points to the array of column pointers, and its
         // first entry points to the column.
         const std::size_t columns = offset_of(raw32(b, table_body(b, fx::kOrders) + kTableColumns));
         store_u16(&b[offset_of(raw32(b, columns)) + kColumnNumber], 9, host_order());
       }},
      {"typed column with a domain",
       [&](Bytes& b) {
         const std::size_t columns = offset_of(raw32(b, table_body(b, fx::kOrders) + kTableColumns));
         // The first column of orders has a type of its own and no domain, so a nonzero domain
         // pointer contradicts it wherever it leads.
         put_raw32(b, offset_of(raw32(b, columns)) + kColumnComponent + kComponentDomain, kWriterBase + 100);
       }},
      {"domain with no components",
       [&](Bytes& b) { store_u16(&b[table_body(b, fx::kAmountDomain) + kDomainComponentCount], 0, host_order()); }},
      {"key referencing a column array",
       [&](Bytes& b) {
         put_raw32(b, table_body(b, fx::kOrdersCustomerKey) + kKeyReferenced,
                   raw32(b, table_body(b, fx::kOrders) + kTableColumns));
       }},
      {"grant list past the block",
       [&](Bytes& b) {
         // The privilege block is the tail of the buffer, so its start is found from the end. The
         // second grant, the one with a column list, then gets a list offset equal to the block's
         // length, just past its last byte.
         const std::size_t block = b.size() - raw32(b, kPrivilegeLength);
         put_raw32(b, block + kGrants + kGrantSize + kGrantColumns, raw32(b, kPrivilegeLength));
       }},
      {"privilege block longer than sent", [&](Bytes& b) { put_raw32(b, kPrivilegeLength, raw32(b, kPrivilegeLength) + 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh buffer for each case keeps the damages from adding up, so a refusal comes from the
    // one named in the trace.
    Bytes bytes = written(fx::demo_dictionary());
    c.damage(bytes);
    OpenedDictionary d;
    EXPECT_EQ(open_dictionary_buffer(bytes, host_order(), &d), err::kCannotLoad);
  }
}

// The bytes are in host order and only the order passed in differs. The distinct code
// kNotImplemented separates a buffer that needs conversion from a damaged one.
TEST(DictionaryBuffer, OtherByteOrderWaitsForTheConverter) {
  OpenedDictionary d;
  const ByteOrder other = host_order() == ByteOrder::little ? ByteOrder::big : ByteOrder::little;
  EXPECT_EQ(open_dictionary_buffer(written(fx::demo_dictionary()), other, &d), err::kNotImplemented);
}

}  // namespace
}  // namespace brenvox::wire
