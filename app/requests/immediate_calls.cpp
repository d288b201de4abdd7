// The stored procedures' calls (see immediate_calls.h).
#include "app/requests/immediate_calls.h"

#include "app/requests/request_jobs.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"

namespace tavrel::requests {

namespace {

using brenvox::controls::FormValue;

// A call written as the procedure's name, "(", the arguments separated by
// commas, and ");"; an empty argument leaves nothing between its commas.
class Call {
 public:
  explicit Call(std::string name) : text_(std::move(name) + "(") {}
  Call& arg(const std::string& value) {
    if (count_++ > 0) text_ += ",";
    text_ += value;
    return *this;
  }
  std::string text() const { return text_ + ");"; }

 private:
  std::string text_;
  int count_ = 0;
};

std::string number(const MaskEntries& entries, int field) {
  return brenvox::controls::dal_number_literal(entries.input(field)).value_or("");
}

// A filter of a summary or of the notices' selection: an empty number field
// shows 0 once the focus has passed through it, and no code, period, year
// or least count is 0, so 0 sets no condition, as the empty argument does.
std::string filter(const MaskEntries& entries, int field) {
  const std::optional<std::string> literal = brenvox::controls::dal_number_literal(entries.input(field));
  if (!literal || std::strtod(literal->c_str(), nullptr) == 0) return "";
  return *literal;
}

std::string quoted(const MaskEntries& entries, int field) {
  return brenvox::controls::quoted_text_literal(entries.input(field));
}

std::string quoted(const std::string& text) { return brenvox::controls::quoted_text_literal(text); }

std::string boolean(bool value) { return value ? "$true" : "$false"; }

// A 16-bit number of the program goes in after one blank.
std::string call_operator_code(const RunContext& context) { return " " + std::to_string(context.operator_code); }

bool blank_text(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The kind of amounts of the billed and payments summaries: the ticked
// entry of List2, the first when none is ticked.
int ticked_kind(const MaskEntries& entries) {
  for (std::size_t item = 0; item < entries.list2_ticked.size(); ++item)
    if (entries.list2_ticked[item]) return int(item);
  return 0;
}

// Richiesta and Ricext carry an empty sixth argument that Ricincas has not;
// the municipality goes last, and only when there is one.
std::string summary_call(const char* procedure, bool empty_sixth, const MaskEntries& entries) {
  Call call(procedure);
  call.arg(filter(entries, 0)).arg(filter(entries, 1)).arg(filter(entries, 2)).arg(filter(entries, 3));
  call.arg(quoted(entries, 5));
  if (empty_sixth) call.arg("");
  call.arg(std::to_string(ticked_kind(entries)));
  call.arg(quoted(entries, 12)).arg(quoted(entries, 13)).arg(quoted(entries, 7));
  if (!blank_text(entries.input(6))) call.arg(quoted(entries, 6));
  return call.text();
}

// The final date, the first collection reason, then each further reason
// that is filled in, without gaps.
std::string billed_and_collected(const MaskEntries& entries) {
  Call call("CreditoAData");
  call.arg(quoted(entries, 12)).arg(number(entries, 22));
  for (int field = 23; field <= 26; ++field) {
    const FieldEntry& reason = entries.fields[std::size_t(field)];
    if (!blank_text(reason.input) && brenvox::controls::to_number(reason.valore).value_or(0) > 0)
      call.arg(number(entries, field));
  }
  return call.text();
}

std::string events(const MaskEntries& entries) {
  Call call("$cursor=REventi");
  call.arg(filter(entries, 0)).arg(filter(entries, 6)).arg(filter(entries, 2)).arg(filter(entries, 3));
  call.arg(quoted(entries, 12)).arg(quoted(entries, 13));
  return call.text();
}

// The bill run of the one customer whose id follows the minus sign. An
// empty id would bill every customer of the area, so no id, no call.
std::string invoice(const MaskEntries& entries, const RunContext& context, const std::string& key) {
  const std::optional<std::string> id = brenvox::controls::dal_number_literal(key);
  if (!id) return {};
  const FormValue& recalculation = entries.fields[8].valore;
  std::string recalculation_start;
  if (recalculation.kind() == brenvox::controls::ValueKind::Date) {
    const brenvox::controls::DateParts day = recalculation.as_date_parts();
    recalculation_start = quoted(brenvox::controls::date_to_dal(day.day, day.month, day.year));
  }
  Call call("Ciclo");
  call.arg(call_operator_code(context)).arg("-" + *id).arg(number(entries, 0)).arg(number(entries, 1));
  call.arg(quoted(entries, 7)).arg(quoted(context.user)).arg(quoted(context.today));
  call.arg("0").arg(boolean(entries.list2_entry_ticked(0))).arg(boolean(false)).arg("3");
  call.arg(recalculation_start).arg(boolean(!entries.list1_entry_ticked(0)));
  return call.text();
}

// A credit note (List2 entry 0) or a loss on credit (entry 1) for the
// chosen bill; neither ticked, nothing to call.
std::string credit_note(const MaskEntries& entries, const RunContext& context, const std::string& bill_id) {
  const char* procedure = entries.list2_entry_ticked(0)   ? "Nota"
                          : entries.list2_entry_ticked(1) ? "RCredito"
                                                          : nullptr;
  if (procedure == nullptr) return {};
  const auto number_kind = int(brenvox::controls::FieldTextKind::Number);
  Call call(procedure);
  call.arg(call_operator_code(context)).arg(brenvox::controls::field_text_to_dal(bill_id, number_kind));
  call.arg(number(entries, 0)).arg(number(entries, 1)).arg(quoted(entries, 7));
  call.arg(quoted(context.user)).arg(quoted(context.today));
  return call.text();
}

// Up to two added bill items and two events to add and to remove.
std::string call_combined_loading(const MaskEntries& entries, const RunContext& context, const std::string& key) {
  Call call("Combinato");
  call.arg(call_operator_code(context)).arg(brenvox::controls::dal_number_literal(key).value_or(""));
  call.arg(number(entries, 0)).arg(number(entries, 1));
  call.arg(number(entries, 6)).arg(number(entries, 8)).arg(quoted(entries, 9));
  call.arg(number(entries, 2)).arg(number(entries, 3)).arg(quoted(entries, 10));
  call.arg(number(entries, 20)).arg(number(entries, 27)).arg(quoted(entries, 7));
  call.arg(number(entries, 28)).arg(number(entries, 29));
  call.arg(entries.check1 ? "1" : "0");
  for (int field = 30; field <= 33; ++field) call.arg(number(entries, field));
  return call.text();
}

// The criteria ContDiff and ExtDiff share; ExtDiff has whether to charge
// arrears interest between the request date and the least date.
std::string notice_call(const char* procedure, const MaskEntries& entries, std::optional<bool> with_interest) {
  Call call(procedure);
  call.arg(filter(entries, 3)).arg(filter(entries, 2)).arg(filter(entries, 1)).arg(filter(entries, 6));
  call.arg(quoted(entries, 10));
  if (with_interest) call.arg(boolean(*with_interest));
  call.arg(quoted(entries, 12));
  return call.text();
}

}  // namespace

std::string immediate_call(const MaskEntries& entries, const RunContext& context,
                           const OpenCustomerValues& customer) {
  const CallBuilder call = request_job({context.request_code, false}).call;
  return call ? call(entries, context, customer) : std::string();
}

std::string billed_summary_call(const MaskEntries& entries, const RunContext&, const OpenCustomerValues&) {
  return summary_call("Richiesta", true, entries);
}

std::string payments_summary_call(const MaskEntries& entries, const RunContext&, const OpenCustomerValues&) {
  return summary_call("Ricincas", false, entries);
}

std::string accrual_summary_call(const MaskEntries& entries, const RunContext&, const OpenCustomerValues&) {
  return summary_call("Ricext", true, entries);
}

std::string totals_to_date_call(const MaskEntries& entries, const RunContext&, const OpenCustomerValues&) {
  return billed_and_collected(entries);
}

std::string events_summary_call(const MaskEntries& entries, const RunContext&, const OpenCustomerValues&) {
  return events(entries);
}

std::string invoice_call(const MaskEntries& entries, const RunContext& context, const OpenCustomerValues& customer) {
  return invoice(entries, context, customer.key);
}

std::string credit_note_call(const MaskEntries& entries, const RunContext& context,
                             const OpenCustomerValues& customer) {
  return credit_note(entries, context, customer.bill_id);
}

std::string combined_loading_call(const MaskEntries& entries, const RunContext& context,
                                  const OpenCustomerValues& customer) {
  return call_combined_loading(entries, context, customer.key);
}

std::string notice_count_call(const MaskEntries& entries) {
  return notice_call("$cursor=ContDiff", entries, std::nullopt);
}

std::string notice_selection_call(const MaskEntries& entries) {
  return notice_call("$cursor=ExtDiff", entries, entries.list2_entry_ticked(0));
}

}  // namespace tavrel::requests
