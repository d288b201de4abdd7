// The customer form's deletions (see customer_deletions.h).
#include "app/customers/customer_deletions.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_indexes.h"
#include "app/records/checked_statement.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "platform/forms/application.h"

namespace tavrel::customers {

namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::forms::Grid;

// The confirmations default to Cancel, the second button.
constexpr int kCancelButton = 1;

// The grids whose selected row can be deleted, in the order they are tried.
constexpr std::array kRowGrids = {kBillsGrid, kReadingsGrid, kNotesGrid, kItemsGrid, kEventsGrid};

// A shown id as the plain number DAL takes ("1.234" is " 1234").
std::string id_number(const std::string& shown) { return brenvox::controls::shown_number_to_dal(shown); }

// "dd/mm/yyyy" as the DAL date DDMMYYYY, from its characters 1-2, 4-5 and 7-10.
std::string reading_date(const std::string& shown) {
  const auto piece = [&shown](std::size_t at, std::size_t length) {
    return at < shown.size() ? shown.substr(at, length) : std::string();
  };
  return piece(0, 2) + piece(3, 2) + piece(6, 4);
}

// The question and the statements of deleting the current row of grid g.
struct RowDeletion {
  std::string question;
  std::vector<std::string> statements;
};

RowDeletion row_deletion(Grid& grid, int g) {
  switch (g) {
    case kBillsGrid: {
      const std::string shown = current_cell(grid, bills_column::kBillId);
      return {"Confermi cancellazione bolletta id = " + shown + " e tutti i movimenti collegati",
              {"CancBoll(" + id_number(shown) + ");"}};
    }
    case kReadingsGrid: {
      const std::string date = current_cell(grid, readings_column::kDate);
      const std::string serial = current_cell(grid, readings_column::kMeterSerial);
      return {"Confermi cancellazione lettura del " + date + "?",
              {"delete mov__let where ltmatri=" + brenvox::controls::quoted_text_literal(serial) +
               " and ltdata=" + brenvox::controls::quoted_text_literal(reading_date(date)) + ";"}};
    }
    case kNotesGrid: {
      const std::string text = current_cell(grid, notes_column::kText);
      return {"Confermi cancellazione nota " + text + "?",
              {"delete ute__not where notId=" + id_number(current_cell(grid, notes_column::kId)) + ";"}};
    }
    case kItemsGrid: {
      const std::string shown = current_cell(grid, items_column::kId);
      const std::string id = id_number(shown);
      // The item and the bill's mark of it go together or not at all.
      return {"Confermi cancellazione voce aggiunta Progressivo " + shown + "?",
              {"delete mov__ror where mridpro=" + id + ";", "update testboll set blnumes=0 where blnumes=" + id + ";"}};
    }
    default: {
      const std::string shown = current_cell(grid, events_column::kId);
      return {"Confermi cancellazione Evento Progressivo " + shown + "?",
              {"delete mov__int where intidpro=" + id_number(shown) + ";"}};
    }
  }
}

bool confirmed(CustomerForm& form, std::string question) {
  return records::ask(form.app(), std::move(question), MsgButtons::ok_cancel, kCancelButton) == MsgAnswer::ok;
}

void delete_row(CustomerForm& form, int g) {
  const RowDeletion deletion = row_deletion(form.Grid1(g), g);
  if (!confirmed(form, deletion.question)) return;
  // A refused statement was shown by the control; the record stays as it
  // is shown, so no re-read presents the deletion as done.
  if (!records::run_checked_together(*form.state().Corvinde1, deletion.statements)) return;
  records::RefreshRecord(form);
}

void delete_customer(CustomerForm& form) {
  brenvox::forms::InputBoxRequest request;
  request.prompt = kKeywordPrompt;
  request.title = form.app().title();
  request.hide_typing = true;
  // Cancel gives the empty text, which is never the keyword.
  const std::string typed = form.app().services().input->ask(request);
  const auto& matches = form.services().deletion_keyword_matches;
  if (!matches || !matches(typed)) {
    // Cancel says no more than that.
    if (!typed.empty()) records::tell(form.app(), records::kWrongKeyword);
    return;
  }
  // The id goes into the call only as a number: no customer loaded, no call.
  const std::optional<std::string> id = brenvox::controls::dal_number_literal(form.Fendrix1(customer_field::kCustomerId).input());
  if (!id) return;
  if (!confirmed(form, "Confermi cancellazione utente Posizione = " + form.Fendrix1(customer_field::kCode).text() +
                           ", validit\xE0 dal " + form.Fendrix1(customer_field::kValidFrom).text() + " al " +
                           form.Fendrix1(customer_field::kValidTo).text() + " e tutti i movimenti collegati")) {
    return;
  }
  if (!records::run_checked(*form.state().Corvinde1, "CancUte(" + *id + ");")) return;
  // The deleted record leaves the form, so that no later save writes it back.
  records::ClearForm(form);
}

}  // namespace

void delete_from_customer_form(CustomerForm& form) {
  if (form.state().SelectedRow >= 1) {
    for (int g : kRowGrids) {
      if (form.Grid1(g).visible()) return delete_row(form, g);
    }
  }
  delete_customer(form);
}

}  // namespace tavrel::customers
