// Queued requests (see queued_request.h): the insert that carries the
// job's columns, and its sending and confirmation.
#include "app/requests/queued_request.h"

#include <algorithm>

#include "app/records/checked_statement.h"
#include "app/records/record_messages.h"
#include "app/requests/mask_fields.h"
#include "app/requests/request_jobs.h"
#include "app/requests/request_mask.h"
#include "controls/common/dal_literals.h"

namespace tavrel::requests {

namespace {

using brenvox::controls::dal_number_literal;
using brenvox::controls::quoted_text_literal;

constexpr const char* kColumns =
    " (RicData,RicStat,RicCod,RicMese,RicAnno,RicCat,RicStr,RicGiro,RicFat,RicMez,RicNota,User,Datagg,Ricol1,"
    "RicEmail,RicSelect)";
constexpr const char* kConfirmation = "Richiesta eseguita";

using namespace mask_field;

constexpr std::size_t kDateWidth = 8;

// The bulk jobs go to the table of their own service.
const char* table_of(const RequestJob& job) {
  return job.run == RunKind::bulk_row ? "insert Elabora" : "insert Richieste";
}

// An empty value goes in as null: the insert needs a value in every place.
constexpr const char* kNull = "null";

// A field's text as a DAL number; a text that is no number leaves the value null.
std::string number_text(const MaskEntries& entries, int field) {
  return dal_number_literal(entries.input(field)).value_or(kNull);
}

// The ticked entry of List2; with none ticked the first, as a list without
// a current entry takes its first; -1 for an empty list.
int list2_entry(const MaskEntries& entries) {
  const auto& ticked = entries.list2_ticked;
  const auto found = std::find(ticked.begin(), ticked.end(), true);
  if (found != ticked.end()) return int(found - ticked.begin());
  return ticked.empty() ? -1 : 0;
}

std::string column_text(const ColumnValue& value, const MaskEntries& entries, const RunContext& context) {
  switch (value.kind) {
    case ColumnValue::Kind::zero: return "0";
    case ColumnValue::Kind::two: return "2";
    case ColumnValue::Kind::number_field: return number_text(entries, value.field);
    case ColumnValue::Kind::text_field: {
      const std::string& text = entries.input(value.field);
      return text.empty() ? kNull : quoted_text_literal(text);
    }
    case ColumnValue::Kind::list_entry: return std::to_string(list2_entry(entries));
    case ColumnValue::Kind::payments_entry: {
      // The payments list's fifth entry, the customers' situation, is -1 to the service.
      const int entry = list2_entry(entries);
      return std::to_string(entry - 5 * (entry / 4));
    }
    case ColumnValue::Kind::operator_code: return " " + std::to_string(context.operator_code);
  }
  return {};
}

// The street and round columns are text, since the tax-registry file puts
// letters there: a number goes in as its text.
std::string text_column(const std::string& value) {
  if (value == kNull || value.starts_with('\'')) return value;
  return quoted_text_literal(value.substr(value.find_first_not_of(' ')));
}

std::string without_surrounding_blanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string selection_text(const Selection& selection, const MaskEntries& entries) {
  std::string text;
  for (int field : selection.dates) {
    std::string date = entries.input(field);
    date.resize(kDateWidth, ' ');
    text += date;
  }
  if (selection.letters) text += without_surrounding_blanks(entries.input(kLetters));
  return quoted_text_literal(text);
}

}  // namespace

std::string queued_request_statement(const MaskEntries& entries, const RunContext& context) {
  const RequestJob& job = request_job({context.request_code, true});
  const QueuedColumns& columns = job.columns;
  const std::string today = quoted_text_literal(context.today);
  std::string statement = std::string(table_of(job)) + kColumns;
  statement += "values (" + today + ",'N', " + std::to_string(context.request_code) + ",";
  statement += number_text(entries, kPeriod) + "," + number_text(entries, kYear) + "," +
               number_text(entries, kCategory) + ",";
  statement += text_column(column_text(columns.street, entries, context)) + "," +
               text_column(column_text(columns.round, entries, context)) + ",";
  statement += quoted_text_literal(entries.input(kCustomerState)) + "," +
               quoted_text_literal(entries.input(kPaymentChannel)) + ",";
  // The note field made its own text safe when it built its condition.
  const std::string& note = entries.fields.at(kNote).ricerca;
  statement += (note.empty() ? kNull : note) + ",";
  statement += quoted_text_literal(context.user) + "," + today + ",";
  statement += column_text(columns.column1, entries, context) + "," + quoted_text_literal(context.email) + ",";
  statement += columns.selection ? selection_text(*columns.selection, entries) : kNull;
  return statement + ");";
}

void queue_request(MaskSel& mask) {
  // The control shows a refusal itself; only a stored row is confirmed.
  if (records::run_checked(*mask.state().Corvinde1, queued_request_statement(mask.entries(), mask.run_context()))) {
    records::tell(mask.app(), kConfirmation);
  }
}

}  // namespace tavrel::requests
