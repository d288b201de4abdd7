// A small dictionary for tests: two owners, tables with simple, composite
// and domain-based columns, a view, a domain with a default and a rule,
// keys, an index, a counter and one system table, plus a grant for the
// connecting user. Engine and dataserver tests build their buffers from it.
#pragma once

#include "engine/wire/dictionary_model.h"

namespace brenvox::wire::fixture {

constexpr std::uint32_t kDatabaseNumber = 7;
constexpr std::uint32_t kOwnerId = 2;      // "Admin", who owns the business tables
constexpr std::uint32_t kReaderId = 5;     // "Reader", the connecting user
constexpr std::uint32_t kSystemId = 1;

constexpr ObjectKey kCustomers = make_object_key(OK_TABLE, 10);
constexpr ObjectKey kOrders = make_object_key(OK_TABLE, 11);
constexpr ObjectKey kSysTables = make_object_key(OK_TABLE, 1);
constexpr ObjectKey kBigOrders = make_object_key(OK_VIEW, 12);
constexpr ObjectKey kAmountDomain = make_object_key(OK_DOMAIN, 20);
constexpr ObjectKey kAmountDefault = make_object_key(OK_DEFAULT, 21);
constexpr ObjectKey kCityDefault = make_object_key(OK_DEFAULT, 22);
constexpr ObjectKey kAmountRule = make_object_key(OK_RULE, 23);
constexpr ObjectKey kCustomersKey = make_object_key(OK_KEY, 24);
constexpr ObjectKey kOrdersCustomerKey = make_object_key(OK_KEY, 25);
constexpr ObjectKey kOrdersIndex = make_object_key(OK_INDEX, 26);
constexpr ObjectKey kOrderCounter = make_object_key(OK_VARIABLE, 27);

// Columns of "customers": 1 id, 2 name, 3 city, 256 (name, city).
// Columns of "orders": 1 id, 2 customer, 3 amount (domain-based).
// Reader's grants: SELECT on "orders" and SELECT on column 2 of "customers".
DictionaryModel demo_dictionary();

}  // namespace brenvox::wire::fixture
