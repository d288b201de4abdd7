// SELECT requests end to end on a logged-in connection: query trees built
// and packed as the client does, run on the fixture database, and the
// rows read back with the client's reply reader (texts in the system's
// Windows-1252). Expected rows were
// checked by hand against the same queries in the sqlite3 shell on the
// fixture's data.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/site/site.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"

namespace dataserver::testing::select_test {
namespace {

using namespace brenvox;

// Operator words as the client's search-condition parser builds them.
constexpr OperatorWord kEq = 0x18120000, kNe = 0x18920000, kGt = 0x08120000, kLt = 0x10120000;
// Adding 0x00800000 to a word here gives its negation: kGe is kLt with that bit, kLe is kGt with
// it, and kNe and kIsNotNull relate to kEq and kIsNull in the same way.
constexpr OperatorWord kGe = 0x10920000, kLe = 0x08920000;
constexpr OperatorWord kAnd = 0x101A0000, kOr = 0x081A0000, kNot = 0x20190000;
constexpr OperatorWord kIsNull = 0x48110000, kIsNotNull = 0x48910000;
constexpr OperatorWord kLike = 0x40120000, kBetween = 0x38130000;
constexpr OperatorWord kLeftOuter = 0x20120000, kRightOuter = 0x28120000, kFullOuter = 0x30120000;
constexpr OperatorWord kExists = 0x50110000, kIn = 0x192A0000;
// kLtAny is kLt plus 0x01180000, and kIn is kEq plus the same amount, which fits SQL, where IN
// means "= ANY".
constexpr OperatorWord kGtAll = 0x082A0000, kLtAny = 0x112A0000;
constexpr OperatorWord kMultiply = 0x180A0000, kDivide = 0x200A0000;

// Positions in the table list handed to holder(), not catalog numbers: slot 0 is customers because
// the list starts with kCustomersId. Reordering a list without changing the slots would make the
// columns refer to the other table.
constexpr std::uint16_t kCustomersBase = 0, kMetersBase = 1;
constexpr std::uint32_t kCustomersId = 1, kMetersId = 2;
// Must hold a whole fixture result in one reply, because the query cases expect their first reply
// to be the last.
constexpr std::uint32_t kRoomyReply = 32632 - 8;

// Keeps just the newest message, so a reply has to be read before the next request. Connections
// made by login() share one link and overwrite each other's replies here.
class SelectRecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

Value cust(std::uint16_t c) { return column(kCustomersBase, c, customers_type(c)); }
Value meter(std::uint16_t c) { return column(kMetersBase, c, meters_type(c)); }
// An item names its table slot twice, once in itself and once inside its value. Code that moves an
// item to another slot has to change both.
Item cust_item(std::uint16_t c) { return {kCustomersBase, c, cust(c)}; }
Item meter_item(std::uint16_t c) { return {kMetersBase, c, meter(c)}; }
// The ids of customers that pass a condition, in id order.
Plan customers_where(Value condition) {
  // Read the plan from the inside out: scan, restrict, project, sort. The sort matters because the
  // expected rows are compared as an ordered list. The lambda is called on the spot, so the item
  // is moved into its vector, where a braced list would copy it.
  return sort(project(restrict(scan(kCustomersBase), std::move(condition)), [] {
                std::vector<Item> v;
                v.push_back(cust_item(kId));
                return v;
              }()),
              {by(kCustomersBase, kId)});
}

// The join node only pairs the tables. The operator word in the restriction above it decides
// whether the join is inner, left, right or full, so one builder serves all four cases. Callers
// choose the order, since an outer join leaves NULLs in either key.
Plan customers_join_meters(OperatorWord join_word, std::vector<OrderEntry> order) {
  std::vector<Item> items;
  items.push_back(cust_item(kId));
  items.push_back(meter_item(kSerial));
  return sort(project(restrict(join(scan(kCustomersBase), scan(kMetersBase)), cmp(join_word, cust(kId), meter(kCustomer))),
                      std::move(items)),
              std::move(order));
}

// Builds a sub-query over meters with its own table list and database number. A null condition
// leaves the restriction out and reads the whole table.
std::unique_ptr<ExprHolder> meters_query(Value condition, std::uint16_t selected, std::uint32_t database) {
  std::vector<Item> items;
  items.push_back(meter_item(selected));
  // The sub-query's list holds meters alone, so meters is slot 0 here and not kMetersBase.
  // meter_item() filled in slot 1 in both places, and both are corrected. A condition passed in
  // must already use slot 0.
  items.back().table = 0;
  items.back().value->table_slot = 0;
  Plan p = scan(0);
  if (condition) p = restrict(std::move(p), std::move(condition));
  return holder(project(std::move(p), std::move(items)), {kMetersId}, database);
}

// Each test starts with its own data folder, a fixture database "demo", an open server and a
// connection logged in as op1 with that database open.
class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", kSelectFixture, "op1", &error)) << error;
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
    c = login("op1", "pw1");
    const auto opened = ask(open_request(op::kOpenDatabase, "demo", kFirstOpenRoom));
    ASSERT_EQ(reply_kind(opened), 6) << reply_error(opened);
    // The number by which later requests name the open database. Sub-queries carry it too, in
    // holders of their own.
    database = reply_word24(opened);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A true result from
  // receive() only means the message was handled: a refused login is also answered and returns
  // true.
  std::unique_ptr<ServerConnection> login(const char* user, const char* password) {
    auto connection = std::make_unique<ServerConnection>(*server, link, err::kCategoryTcp);
    EXPECT_TRUE(connection->receive(Stream::in_band, login_message(user, password)));
    return connection;
  }
  // Relies on receive() sending the reply before it returns. If a request sent nothing, this would
  // hand back the previous reply.
  std::vector<std::uint8_t> ask(const std::vector<std::uint8_t>& request, ServerConnection* on = nullptr) {
    EXPECT_TRUE((on ? on : c.get())->receive(Stream::in_band, request));
    return link.last;
  }
  // Sends the plan as a new SELECT and stores the column descriptions of its reply in columns.
  // Later page fetches are read with those descriptions, so run() has to come before them.
  ReadRows run(Plan plan, std::vector<std::uint32_t> tables, std::uint32_t capacity = kRoomyReply,
               std::uint32_t row_limit = 0xFFFFFFFF) {
    return read_rows(ask(select_request(holder(std::move(plan), std::move(tables), database), capacity, row_limit)),
                     &columns);
  }

  // Declaration order matters: members are destroyed in reverse, so the connection goes before the
  // link and the server it was built on, and the folder goes last.
  TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  SelectRecordingLink link;
  std::unique_ptr<ServerConnection> c;
  std::uint32_t database = 0;
  std::vector<ColumnDescriptor> columns;
};

TEST_F(SelectTest, QueriesAnswerTheRowsOfTheSameQueryInTheBackend) {
  struct Case {
    const char* name;
    // A function and not a finished plan, so that each plan is built just before it is run and
    // moved away. The argument is the database number that sub-queries need.
    std::function<Plan(std::uint32_t database)> plan;
    std::vector<std::string> rows;
  };
  // The order fixes the slots: index 0 is kCustomersBase and index 1 is kMetersBase.
  const std::vector<std::uint32_t> both = {kCustomersId, kMetersId};
  const Case cases[] = {
      {"projection pads CHAR and keeps NULL",
       [](std::uint32_t) {
         // The name column is CHAR(12), so "Rossi" comes back with seven spaces. The reader puts
         // quotes around CHAR text, which makes the padding visible, while the VARCHAR town has
         // neither quotes nor padding.
         std::vector<Item> items;
         items.push_back(cust_item(kId));
         items.push_back(cust_item(kName));
         items.push_back(cust_item(kTown));
         return sort(project(scan(kCustomersBase), std::move(items)), {by(kCustomersBase, kId)});
       },
       {"1|'Rossi       '|Citt\xE0 di Castello", "2|'Bianchi     '|Roma", "3|'Verdi       '|Roma", "4|NULL|NULL"}},
      {"AND, OR and NOT with a decimal and a NULL town",
       [](std::uint32_t) {
         // (balance > 10.00 AND NOT town = Roma) OR id = 4; decimals are given as scaled integers,
         // so 1000 with two places is 10.00. Customer 1 has 12.50 and another town, so it passes.
         // Customer 3 has 100.00 but lives in Roma. Customer 4 has a NULL town and 0.25, and
         // passes through its id alone.
         return customers_where(cmp(kOr,
                                    cmp(kAnd, cmp(kGt, cust(kBalance), decimal(1000, decimal_type(8, 2))),
                                        op(kNot, [] {
                                          std::vector<Value> v;
                                          v.push_back(cmp(kEq, cust(kTown), text("Roma", varchar_type(20))));
                                          return v;
                                        }())),
                                    cmp(kEq, cust(kId), integer(4))));
       },
       {"1", "4"}},
      {"decimal arithmetic keeps every digit",
       [](std::uint32_t) {
         std::vector<Item> items;
         items.push_back(cust_item(kId));
         // A computed column belongs to kComputedTable and has a number of its own. The result
         // type is one digit wider than the balance's DECIMAL(8,2). Customer 2 shows the sign and
         // the places kept: -3.50 times 2 is -7.00.
         items.push_back({kComputedTable, 1, op(kMultiply, values(cust(kBalance), integer(2)), decimal_type(9, 2))});
         return sort(project(scan(kCustomersBase), std::move(items)), {by(kCustomersBase, kId)});
       },
       {"1|25.00", "2|-7.00", "3|200.00", "4|0.50"}},
      {"CHAR equality ignores the padding",
       [](std::uint32_t) { return customers_where(cmp(kEq, cust(kName), text("Verdi", char_type(12)))); }, {"3"}},
      {"LIKE with the engine's wildcards",
       [](std::uint32_t) { return customers_where(cmp(kLike, cust(kName), text("R?ss*", char_type(12)))); }, {"1"}},
      {"not equal skips NULL", [](std::uint32_t) { return customers_where(cmp(kNe, cust(kTown), text("Roma", varchar_type(20)))); },
       {"1"}},
      {"IN list", [](std::uint32_t) { return customers_where(cmp(kIn, cust(kId), int_array({3, 1, 7}))); }, {"1", "3"}},
      {"IS NULL",
       [](std::uint32_t) {
         // Customer 3 is the one with no opening date, which also keeps it out of the two date
         // comparisons that follow.
         std::vector<Value> v;
         v.push_back(cust(kOpened));
         return customers_where(op(kIsNull, std::move(v)));
       },
       {"3"}},
      {"BETWEEN dates",
       [](std::uint32_t) {
         // BETWEEN takes three operands in the order value, lower bound, upper bound. Customer 4
         // opened on 2019-06-15, before the lower bound, and customer 3's NULL matches no range.
         std::vector<Value> v;
         v.push_back(cust(kOpened));
         v.push_back(date(2020, 1, 1));
         v.push_back(date(2021, 12, 31));
         return customers_where(op(kBetween, std::move(v)));
       },
       {"1", "2"}},
      {"date before", [](std::uint32_t) { return customers_where(cmp(kLt, cust(kOpened), date(2020, 1, 1))); }, {"4"}},
      {"at most a decimal", [](std::uint32_t) { return customers_where(cmp(kLe, cust(kBalance), decimal(25, decimal_type(8, 2)))); },
       {"2", "4"}},
      {"at least an integer against a decimal",
       [](std::uint32_t) { return customers_where(cmp(kGe, cust(kBalance), integer(12))); }, {"1", "3"}},
      {"float against an integer, money against a decimal",
       [](std::uint32_t) {
         // Each half of the OR brings in one meter: 10 through its reading of 123.5, and 11
         // through its fee, as 550 with two places is 5.50. Meter 11's reading of 99 fails the
         // first half, so both mixed-type comparisons have to work.
         std::vector<Item> items;
         items.push_back(meter_item(kSerial));
         items.push_back(meter_item(kReading));
         items.push_back(meter_item(kFee));
         return sort(project(restrict(scan(kMetersBase), cmp(kOr, cmp(kGt, meter(kReading), integer(100)),
                                                             cmp(kEq, meter(kFee), decimal(550, decimal_type(6, 2))))),
                             std::move(items)),
                     {by(kMetersBase, kSerial)});
       },
       {"10|123.5|10.00", "11|99|5.50"}},
      {"join of two tables", [](std::uint32_t) { return customers_join_meters(kEq, {by(kMetersBase, kSerial)}); },
       {"1|10", "1|11", "2|12"}},
      {"left outer join *=",
       [](std::uint32_t) { return customers_join_meters(kLeftOuter, {by(kCustomersBase, kId), by(kMetersBase, kSerial)}); },
       {"1|10", "1|11", "2|12", "3|NULL", "4|NULL"}},
      {"right outer join =*", [](std::uint32_t) { return customers_join_meters(kRightOuter, {by(kMetersBase, kSerial)}); },
       {"1|10", "1|11", "2|12", "NULL|13"}},
      {"full outer join *=*",
       [](std::uint32_t) { return customers_join_meters(kFullOuter, {by(kMetersBase, kSerial), by(kCustomersBase, kId)}); },
       {"3|NULL", "4|NULL", "1|10", "1|11", "2|12", "NULL|13"}},
      {"GROUP BY with COUNT and SUM of a decimal",
       [](std::uint32_t) {
         // The third field of an entry is the number under which its result is read back from
         // kComputedTable, here 1 for the count and 2 for the sum. kCarryColumn passes the
         // grouping column through under its own table and column. Roma adds -3.50 and 100.00 to
         // 96.50, and the NULL town forms a group of its own, which sorts first.
         std::vector<Aggregate> entries;
         entries.push_back({kCount, nullptr, 1});
         entries.push_back({kSum, cust(kBalance), 2});
         entries.push_back({kCarryColumn, cust(kTown), 0});
         std::vector<Item> items;
         items.push_back(cust_item(kTown));
         items.push_back({kComputedTable, 1, column(kComputedTable, 1, kInteger)});
         items.push_back({kComputedTable, 2, column(kComputedTable, 2, decimal_type(8, 2))});
         return sort(project(aggregate(group(scan(kCustomersBase), {{kCustomersBase, kTown}}), std::move(entries), true),
                             std::move(items)),
                     {by(kCustomersBase, kTown)});
       },
       {"NULL|1|0.25", "Citt\xE0 di Castello|1|12.50", "Roma|2|96.50"}},
      {"aggregates without grouping",
       [](std::uint32_t) {
         // With no projection on top, the columns come in the order of the entries. The average is
         // 109.25 / 4 = 27.3125, returned with two places as 27.31. The minimum date passes over
         // customer 3's NULL.
         std::vector<Aggregate> entries;
         entries.push_back({kCount, nullptr, 1});
         entries.push_back({kMin, cust(kOpened), 2});
         entries.push_back({kMax, cust(kBalance), 3});
         entries.push_back({kAvg, cust(kBalance), 4});
         return aggregate(scan(kCustomersBase), std::move(entries), false);
       },
       {"4|2019-06-15|100.00|27.31"}},
      {"HAVING on a count",
       [](std::uint32_t) {
         // HAVING is a restriction placed above the aggregate, so it sees groups and can test
         // computed column 1. Only Roma has more than one customer. No sort is needed for a single
         // row.
         std::vector<Aggregate> entries;
         entries.push_back({kCount, nullptr, 1});
         entries.push_back({kCarryColumn, cust(kTown), 0});
         std::vector<Item> items;
         items.push_back(cust_item(kTown));
         return project(restrict(aggregate(group(scan(kCustomersBase), {{kCustomersBase, kTown}}), std::move(entries), true),
                                 cmp(kGt, column(kComputedTable, 1, kInteger), integer(1))),
                        std::move(items));
       },
       {"Roma"}},
      {"ORDER BY descending and ascending, on a hidden column",
       [](std::uint32_t) {
         // Customers 2 and 3 tie on Roma and are separated by ascending id. NULL comes last in
         // descending order, the reverse of the ascending GROUP BY case.
         std::vector<Item> items;
         items.push_back(cust_item(kId));
         items.push_back(cust_item(kTown));
         return sort(project(scan(kCustomersBase), std::move(items)),
                     {by(kCustomersBase, kTown, true), by(kCustomersBase, kId, false)});
       },
       {"2|Roma", "3|Roma", "1|Citt\xE0 di Castello", "4|NULL"}},
      {"correlated EXISTS",
       [](std::uint32_t db) {
         // Inside the sub-query, column(0, ...) is the meter's own customer number, while
         // outer_column reaches the customer row being tested. Customer 1 has meters 10 and 11 and
         // customer 2 has meter 12; the others have none.
         std::vector<Value> v;
         v.push_back(subquery(meters_query(cmp(kEq, column(0, kCustomer, kInteger), outer_column(0, kCustomersBase, kId, kInteger)),
                                           kSerial, db),
                              kInteger));
         return customers_where(op(kExists, std::move(v)));
       },
       {"1", "2"}},
      {"IN a sub-query",
       [](std::uint32_t db) {
         // Meter 12 is customer 2's only meter and has a NULL fee, so filtering out NULL fees
         // leaves customer 1 alone.
         std::vector<Value> v;
         v.push_back(column(0, kFee, money_type(8, 2)));
         return customers_where(
             cmp(kIn, cust(kId), subquery(meters_query(op(kIsNotNull, std::move(v)), kCustomer, db), kInteger)));
       },
       {"1"}},
      {"greater than ALL of a sub-query",
       [](std::uint32_t db) {
         // Empty because of meter 12's NULL fee: comparing with NULL is unknown, so "greater than
         // ALL" can't become true, not even for customer 3's balance of 100.00.
         return customers_where(cmp(kGtAll, cust(kBalance), subquery(meters_query(nullptr, kFee, db), money_type(8, 2))));
       },
       {}},
      {"less than ANY of a sub-query",
       [](std::uint32_t db) {
         // The same NULL does no harm here, since ANY needs just one true comparison. Balances of
         // -3.50 and 0.25 are below the fee of 5.50.
         return customers_where(cmp(kLtAny, cust(kBalance), subquery(meters_query(nullptr, kFee, db), money_type(8, 2))));
       },
       {"2", "4"}},
      {"derived table",
       [](std::uint32_t) {
         // The inner projection has to keep the balance, because the outer restriction tests it.
         // The inner query keeps 12.50, 100.00 and 0.25, and the outer one drops 100.00. The outer
         // columns still go by the customers slot.
         std::vector<Item> inner;
         inner.push_back(cust_item(kId));
         inner.push_back(cust_item(kBalance));
         Plan derived = project(restrict(scan(kCustomersBase), cmp(kGt, cust(kBalance), integer(0))), std::move(inner));
         std::vector<Item> outer;
         outer.push_back(cust_item(kId));
         return sort(project(restrict(std::move(derived), cmp(kLt, cust(kBalance), integer(50))), std::move(outer)),
                     {by(kCustomersBase, kId)});
       },
       {"1", "4"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ReadRows r = run(k.plan(database), both);
    // An ASSERT leaves the whole test, so a case that ends in an error also keeps the later ones
    // from running.
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.rows, k.rows);
    EXPECT_TRUE(r.last);
    // A result that fits in one reply leaves no statement open, which the reply shows as statement
    // number 0.
    EXPECT_EQ(r.statement, 0u);
  }
}

// A computed column is named after its place in the select list: it is second, hence "expr2",
// although its number in kComputedTable is 1. Its described type is the one the request asked for,
// DECIMAL(9,2), not the balance's own.
TEST_F(SelectTest, TheDescriptionNamesTheColumnsBehindTheRows) {
  std::vector<Item> items;
  items.push_back(cust_item(kName));
  items.push_back({kComputedTable, 1, op(kMultiply, values(cust(kBalance), integer(2)), decimal_type(9, 2))});
  const ReadRows r = run(project(scan(kCustomersBase), std::move(items)), {kCustomersId});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.names, (std::vector<std::string>{"name", "expr2"}));
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].type, char_type(12));
  EXPECT_EQ(columns[1].type, decimal_type(9, 2));
}

// Sorted by id, so that the tests of paging and row limits know which rows come first.
Plan all_ids() {
  std::vector<Item> items;
  items.push_back(cust_item(kId));
  return sort(project(scan(kCustomersBase), std::move(items)), {by(kCustomersBase, kId)});
}

TEST_F(SelectTest, RowsComeInPagesUntilTheLastAndTheStatementIsThenGone) {
  constexpr std::uint32_t kRowLength = 8;  // an integer and its indicator, aligned to 4
  constexpr std::uint32_t kHeader = 32, kDescription = 48 + 40;
  // Room for exactly two rows: 32 + 2 x 8 + 88 = 136 bytes. The first reply also has to carry the
  // column description.
  const ReadRows first = run(all_ids(), {kCustomersId}, kHeader + 2 * kRowLength + kDescription);
  ASSERT_EQ(first.error, 0);
  EXPECT_EQ(first.rows, (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(first.last);
  ASSERT_NE(first.statement, 0u);

  // A page has no description, so 32 + 2 x 8 = 48 bytes hold two rows. That is why the reader is
  // given the columns kept from the first reply.
  const ReadRows second = read_rows(ask(page_fetch_request(first.statement, kHeader + 2 * kRowLength)), &columns);
  ASSERT_EQ(second.error, 0);
  EXPECT_EQ(second.rows, (std::vector<std::string>{"3", "4"}));
  EXPECT_TRUE(second.last);  // the server looked ahead and found no more
  // The last page already closed the statement, so even a fetch with ample room is refused.
  EXPECT_EQ(read_rows(ask(page_fetch_request(first.statement, kRoomyReply)), &columns).error, err::kPageMismatch);
}

TEST_F(SelectTest, TheRowLimitEndsTheResultAndAReleaseEndsAStatement) {
  // Three of the four customers are returned, yet the reply counts as the last: reaching the limit
  // ends the result just as running out of rows does.
  const ReadRows limited = run(all_ids(), {kCustomersId}, kRoomyReply, 3);
  EXPECT_EQ(limited.rows, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(limited.last);

  // 32 + 8 + 88 = 128 bytes hold a single row, which leaves the statement open for the release to
  // close.
  const ReadRows open = run(all_ids(), {kCustomersId}, 32 + 8 + 88);
  ASSERT_NE(open.statement, 0u);
  EXPECT_EQ(reply_kind(ask(release_request(open.statement))), wire::reply::kDone);
  EXPECT_EQ(read_rows(ask(page_fetch_request(open.statement, kRoomyReply)), &columns).error, err::kPageMismatch);
}

// One query text sent again with other values reads the rows of its own
// values; a request of the same size that differs elsewhere (another
// comparison, another row limit) is not taken for it.
TEST_F(SelectTest, AKeptQuerySentAgainReadsItsOwnValuesAndNoOtherTextOfItsSizeIsTakenForIt) {
  const auto where_id = [](OperatorWord word, std::int32_t k) { return customers_where(cmp(word, cust(kId), integer(k))); };
  // The values go up, down and then to 9, which no customer has. Rows left over from an earlier
  // run would show at each step, above all where the result must be empty.
  for (std::int32_t k : {1, 3, 2, 9})
    EXPECT_EQ(run(where_id(kEq, k), {kCustomersId}).rows,
              k <= 4 ? std::vector<std::string>{std::to_string(k)} : std::vector<std::string>{})
        << k;
  // Same value and size as the next request, with a different operator word. If the two were
  // confused, customer 1 would change places with customers 3 and 4.
  EXPECT_EQ(run(where_id(kGt, 2), {kCustomersId}).rows, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(run(where_id(kLt, 2), {kCustomersId}).rows, (std::vector<std::string>{"1"}));
  // Runs with a limit of 2, then the same text without one. If the limit stayed with the kept
  // query, the next line would get two rows and not three.
  EXPECT_EQ(run(where_id(kGt, 0), {kCustomersId}, kRoomyReply, 2).rows, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(run(where_id(kGt, 1), {kCustomersId}).rows, (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(run(where_id(kEq, 4), {kCustomersId}).rows, (std::vector<std::string>{"4"}));
}

TEST_F(SelectTest, BadRequestsAreRefusedWithTheirCodes) {
  // A valid request to start from, so that the cut copies below fail through their length alone.
  auto request = select_request(holder(all_ids(), {kCustomersId}, database), kRoomyReply);
  std::vector<std::uint8_t> truncated(request.begin(), request.end() - 8);
  EXPECT_EQ(read_rows(ask(truncated), &columns).error, err::kRecordInconsistent);
  EXPECT_EQ(read_rows(ask(std::vector<std::uint8_t>(request.begin(), request.begin() + 40)), &columns).error,
            err::kRecordInconsistent);
  // An unknown table number is refused with the same code as a damaged request, while an unknown
  // database number, tried next, has a code of its own.
  EXPECT_EQ(run(all_ids(), {99}).error, err::kRecordInconsistent);
  EXPECT_EQ(read_rows(ask(select_request(holder(all_ids(), {kCustomersId}, database + 1), kRoomyReply)), &columns).error,
            err::kUnknownDatabase);
  // 40 bytes hold the 32-byte header but not the 88 bytes of column description, so the request
  // fails before any row is placed.
  EXPECT_EQ(run(all_ids(), {kCustomersId}, 40).error, err::kReceiveBufferTooSmall);
  EXPECT_EQ(read_rows(ask(page_fetch_request(12345, kRoomyReply)), &columns).error, err::kPageMismatch);
}

// 100 / (id - k) over every customer: divides by zero when k is an id.
Plan hundred_over_id_less(std::int32_t k) {
  constexpr OperatorWord kSubtract = 0x100A0000;
  std::vector<Item> items;
  // The divisor is a nested computed value, so it is worked out for each row and its zero can't be
  // seen from the request alone.
  items.push_back({kComputedTable, 1,
                   op(kDivide, values(integer(100), op(kSubtract, values(cust(kId), integer(k)), kInteger)), kInteger)});
  return sort(project(scan(kCustomersBase), std::move(items)), {by(kCustomersBase, kId)});
}

TEST_F(SelectTest, DivisionTruncatesAndByZeroIsAnErrorNotANull) {
  // Subtracting -2 gives the divisors 3, 4, 5 and 6. 100 / 3 becomes 33 and 100 / 6 becomes 16,
  // cut off and not rounded to 17.
  EXPECT_EQ(run(hundred_over_id_less(-2), {kCustomersId}).rows, (std::vector<std::string>{"33", "25", "20", "16"}));
  // Customer 3 makes the divisor zero. SQLite itself yields NULL for this, while the server has to
  // report an error for the whole request.
  EXPECT_EQ(run(hundred_over_id_less(3), {kCustomersId}).error, err::kDivideByZero);
}

// The query has to be far too slow to finish within its one second, so that the abort is what ends
// it.
TEST_F(SelectTest, AStatementThatOutrunsItsAbortTimeIsStopped) {
  constexpr std::uint32_t kOneSecond = 1;
  std::string fixture = "table numbers\ncolumn n integer\n";
  for (int i = 0; i < 500; ++i) fixture += "row " + std::to_string(i) + "\n";
  std::string error;
  ASSERT_TRUE(load_fixture_into(folder.dir(), "big", fixture, "op1", &error)) << error;
  const auto opened = ask(open_request(op::kOpenDatabase, "big", kFirstOpenRoom));
  ASSERT_EQ(reply_kind(opened), 6);
  // COUNT(*) over 500 x 500 x 500 combinations takes the backend far longer.
  std::vector<Aggregate> count;
  count.push_back({kCount, nullptr, 1});
  // The list {1, 1, 1} below names one table three times, and slots 0, 1 and 2 treat it as three.
  // With no condition, all 125,000,000 combinations have to be counted.
  auto plan = aggregate(join(join(scan(0), scan(1)), scan(2)), std::move(count), false);
  const auto started = std::chrono::steady_clock::now();
  const auto reply = ask(select_request(holder(std::move(plan), {1, 1, 1}, reply_word24(opened)), kRoomyReply,
                                        0xFFFFFFFF, kOneSecond));
  EXPECT_EQ(reply_error(reply), err::kAbortTimeout);
  // Generous next to the one-second limit, so a slow machine passes, but a query that ran on to
  // its end should not.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(SelectTest, AUserWithoutTheRightToReadATableIsRefused) {
  std::string error;
  // The user is entered twice: here as an account that can log in, and below in the database's own
  // catalog. No right to any table is granted.
  ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
  std::unique_ptr<store::Connection> db;
  db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->execute("INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2')", &error));
  db.reset();
  auto stranger = login("op2", "pw2");
  ASSERT_EQ(reply_kind(ask(open_request(op::kOpenDatabase, "demo", kFirstOpenRoom), stranger.get())), 6);
  // Uses the number that op1's opening of "demo" returned. The refusal has to concern the right to
  // read, not an unknown database.
  const auto reply = ask(select_request(holder(all_ids(), {kCustomersId}, database), kRoomyReply), stranger.get());
  EXPECT_EQ(reply_status(reply), wire::object_violation(wire::PRIV_SELECT));
}

// A kept query's read check is not asked again while the rights stay; a
// right another connection takes away refuses its very next run, and one
// given back lets it read again.
TEST_F(SelectTest, AKeptQueryIsReadCheckedAgainOnceAnotherConnectionChangesTheRights) {
  std::string error;
  ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
  // A second way into the same database that bypasses the server under test. The server therefore
  // isn't told of a change in rights and has to notice it by itself. Both objects stay open for
  // the whole test.
  auto site = store::open_site(folder.dir(), nullptr);
  auto other = site->open_database("demo", store::Access::read_write, nullptr);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->execute("INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2')", &error));
  // The 5 has to match the id inserted into catalog_users above, or the grant would go to somebody
  // else.
  const catalog::Grantee op2{5, false};
  const wire::ObjectKey customers = wire::make_object_key(wire::OK_TABLE, kCustomersId);
  ASSERT_TRUE(catalog::grant_rights(other.get(), op2, customers, kId, wire::PRIV_SELECT, &error)) << error;

  auto clerk = login("op2", "pw2");
  ASSERT_EQ(reply_kind(ask(open_request(op::kOpenDatabase, "demo", kFirstOpenRoom), clerk.get())), 6);
  // Builds the same request anew on each call, which is what lets the server recognise a query it
  // has kept.
  const auto ids = [&] {
    return ask(select_request(holder(all_ids(), {kCustomersId}, database), kRoomyReply), clerk.get());
  };
  const auto names = [&] {
    std::vector<Item> items;
    items.push_back(cust_item(kName));
    return ask(select_request(holder(project(scan(kCustomersBase), std::move(items)), {kCustomersId}, database),
                              kRoomyReply),
               clerk.get());
  };
  // Later rounds repeat the first one exactly, so they cover the query both when new and when
  // kept.
  for (int run = 0; run < 3; ++run)
    EXPECT_EQ(read_rows(ids(), &columns).rows, (std::vector<std::string>{"1", "2", "3", "4"})) << "run " << run;
  // The grant is the id column's alone, whichever query came first.
  EXPECT_EQ(wire::status_code(reply_status(names())), err::kColumnPrivilegeViolation);

  ASSERT_TRUE(catalog::revoke_rights(other.get(), op2, customers, kId, wire::PRIV_SELECT, &error)) << error;
  // With the id column's grant gone, op2 has no right left on the table, so the violation is the
  // table's and not a single column's as above. Asking twice shows that the refusal holds on
  // repetition too.
  EXPECT_EQ(reply_status(ids()), wire::object_violation(wire::PRIV_SELECT));
  EXPECT_EQ(reply_status(ids()), wire::object_violation(wire::PRIV_SELECT));

  ASSERT_TRUE(catalog::grant_rights(other.get(), op2, customers, kId, wire::PRIV_SELECT, &error)) << error;
  EXPECT_EQ(read_rows(ids(), &columns).rows, (std::vector<std::string>{"1", "2", "3", "4"}));
  // Giving back the id column must not open the name column as well.
  EXPECT_EQ(wire::status_code(reply_status(names())), err::kColumnPrivilegeViolation);
}

}  // namespace
}  // namespace dataserver::testing::select_test
