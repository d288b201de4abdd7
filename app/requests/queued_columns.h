// What a queued job writes into the request row's job-specific columns:
// RicStr, RicGiro and Ricol1, and the dates (and letters) of RicSelect.
#pragma once

#include <optional>
#include <vector>

#include "app/requests/mask_fields.h"

namespace tavrel::requests {

// What fills RicStr, RicGiro or Ricol1.
struct ColumnValue {
  enum class Kind { zero, two, number_field, text_field, list_entry, payments_entry, operator_code };
  Kind kind = Kind::zero;
  int field = -1;
};
constexpr ColumnValue zero() { return {ColumnValue::Kind::zero}; }
constexpr ColumnValue two() { return {ColumnValue::Kind::two}; }
constexpr ColumnValue number_of(int field) { return {ColumnValue::Kind::number_field, field}; }
constexpr ColumnValue text_of(int field) { return {ColumnValue::Kind::text_field, field}; }
constexpr ColumnValue list_entry() { return {ColumnValue::Kind::list_entry}; }
constexpr ColumnValue payments_entry() { return {ColumnValue::Kind::payments_entry}; }
constexpr ColumnValue operator_code() { return {ColumnValue::Kind::operator_code}; }

// RicSelect: the date fields' texts one after the other, then, for the
// reading and customer lists, the document letters. Every date keeps its
// eight characters, an empty one as blanks, so the service finds each date
// by its place and never takes a later date for an earlier one.
struct Selection {
  std::vector<int> dates;
  bool letters = false;
};

struct QueuedColumns {
  ColumnValue street = number_of(mask_field::kStreet);
  ColumnValue round = zero();
  ColumnValue column1 = zero();
  // None: RicSelect is null.
  std::optional<Selection> selection{};
};

}  // namespace tavrel::requests
