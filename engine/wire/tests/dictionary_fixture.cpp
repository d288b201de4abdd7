// The test dictionary of dictionary_fixture.h.
#include "engine/wire/tests/dictionary_fixture.h"

namespace brenvox::wire::fixture {
namespace {

// Builds one model whose objects refer to each other by key, so that the writer has links of many
// kinds to resolve. object and column fill only the common fields; demo_dictionary then sets the
// body that fits each object's kind, collects the objects and adds the reader's grants. Tests
// address the objects by index and count them, so their order and number are part of what the
// fixture promises.
constexpr std::uint32_t kSelectBit = 1u << 20;
const TypeWord kInteger = type_word_of(SC_SIGNED, 4);
const TypeWord kName30 = type_word_of(SC_CHAR, 30);
const TypeWord kAmount = type_word_of(SC_DECIMAL, 10, 2);

DictObject object(ObjectKey key, const char* owner, std::uint32_t creator, const char* name) {
  DictObject o;
  o.key = key;
  o.owner = owner;
  o.creator = creator;
  o.name = name;
  return o;
}

DictColumn column(const char* name, std::uint16_t number, TypeWord type) {
  DictColumn c;
  c.name = name;
  c.number = number;
  c.type = type;
  return c;
}

}  // namespace

DictionaryModel demo_dictionary() {
  DictionaryModel m;
  m.database_number = kDatabaseNumber;
  m.user_name = "Reader";
  m.user_id = kReaderId;

  DictObject customers = object(kCustomers, "Admin", kOwnerId, "customers");
  DictColumn id = column("id", 1, kInteger);
  id.nulls_ok = false;
  DictColumn city = column("city", 3, kName30);
  city.default_key = kCityDefault;
  // A composite column has type word 0 and lists its parts by column number: 2 is name and 3 is
  // city.
  DictColumn place = column("place", 256, 0);
  place.components = {2, 3};
  customers.table.columns = {id, column("name", 2, kName30), city, place};

  DictObject orders = object(kOrders, "Admin", kOwnerId, "Orders");
  DictColumn amount = column("amount", 3, kAmount);
  // The column keeps the domain's type word beside the link to the domain.
  amount.domain = kAmountDomain;
  orders.table.columns = {column("id", 1, kInteger), column("customer", 2, kInteger), amount};

  DictObject systables = object(kSysTables, "system", kSystemId, "systables");
  systables.table.columns = {column("tabname", 1, kName30)};

  DictObject big = object(kBigOrders, "Admin", kOwnerId, "big_orders");
  big.view.query = {1, 2, 3, 4, 5, 6, 7, 8};
  big.view.columns = {column("id", 1, kInteger), column("amount", 2, kAmount)};
  // There is one source for each view column; the writer refuses a view whose two lists differ in
  // length.
  big.view.sources = {0x00010001, 0x00010003};

  DictObject domain = object(kAmountDomain, "Admin", kOwnerId, "amount_t");
  domain.domain.components = {{kAmount, 0, true}};
  // The link is kept on both sides: the domain names its rule and default here, and each of those
  // names the domain as its owner below. Change both ends together.
  domain.domain.rule = kAmountRule;
  domain.domain.default_key = kAmountDefault;

  DictObject amount_default = object(kAmountDefault, "Admin", kOwnerId, "amount_default");
  amount_default.default_value.owner = kAmountDomain;
  amount_default.default_value.value = {0, 0, 0, 0};

  DictObject city_default = object(kCityDefault, "Admin", kOwnerId, "city_default");
  city_default.default_value.owner = kCustomers;
  // A column's default needs the column number besides the table's key; the domain's default above
  // has only an owner.
  city_default.default_value.column = 3;
  city_default.default_value.kind = dict::kDefaultUser;

  DictObject rule = object(kAmountRule, "Admin", kOwnerId, "amount_rule");
  rule.rule.owner = kAmountDomain;

  DictObject primary = object(kCustomersKey, "Admin", kOwnerId, "customers_pk");
  primary.key_body.table = kCustomers;
  primary.key_body.column = 1;

  DictObject foreign = object(kOrdersCustomerKey, "Admin", kOwnerId, "orders_customer_fk");
  foreign.key_body.kind = dict::kKeyForeign;
  foreign.key_body.table = kOrders;
  foreign.key_body.column = 2;
  foreign.key_body.referenced = {kCustomers};

  DictObject index = object(kOrdersIndex, "Admin", kOwnerId, "orders_by_customer");
  index.index.table = kOrders;
  // Column 2 leads the index on purpose, so a reader that sorted the columns would be noticed.
  index.index.columns = {2, 1};

  DictObject counter = object(kOrderCounter, "Admin", kOwnerId, "order_counter");
  counter.variable = {{'C', 'n', 't', 0}, kInteger};

  m.objects = {customers, orders, systables, big, domain, amount_default, city_default,
               rule, primary, foreign, index, counter};
  // The two forms of grant: a privilege on the whole table with no column list, and none on the
  // table but one on column 2.
  m.grants = {{kOrders, kSelectBit, {}}, {kCustomers, 0, {{2, kSelectBit}}}};
  return m;
}

}  // namespace brenvox::wire::fixture
