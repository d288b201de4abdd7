// The customer form's toolbar commands (see customer_toolbar.h).
#include "app/customers/customer_toolbar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/customers/cash_desk_opening.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/fiscal_code_command.h"
#include "app/customers/meter_replacement.h"
#include "app/customers/presumed_reading.h"
#include "app/forms/toolbar_pictures.h"
#include "app/printing/customer_card.h"
#include "app/printing/document_print.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "controls/common/form_value.h"
#include "platform/forms/bars.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::to_number;

struct CustomerButton {
  std::string_view key;
  int image = 0;  // 0 for none
  std::string_view tooltip;
};

// In toolbar order; texts are Windows-1252.
constexpr CustomerButton kButtons[] = {
    {"Contratto", 1, "Stampa Modulo Contratto"},
    {"Esazione", 2, "Stampa Cambio Esazione"},
    {"Chiusura", 3, "Stampa Modulo Chiusura"},
    {"Estratto", 4, "Calcolo Estratto Conto"},
    {"Nota Credito", 5, "Nota Credito"},
    {"Fattura", 14, "Emissione Fattura "},
    {"Contabili", 7, "Movimenti contabili"},
    {"Scheda", 8, "Scheda"},
    {"Consumo", 9, "Calcolo consumo presunto"},
    {"Sostituzione", 10, "Sostituzione Misuratori"},
    {"Combinato", 11, "Generazione Eventi e Voci Aggiunte"},
    {"FatInte", 12, "Genera mora e/o elabora fattura interessi"},
    {"Codice Fiscale", 13, "Genera Codice Fiscale"},
    {"Vuoto1", 15, ""},
    {"Vuoto2", 0, ""},
};

// Pictures 1 to 15 of ImageList1; 6 is in the list but no button shows it.
using master_data::Sketch;
constexpr std::array<Sketch, 15> kPictures = {
    Sketch::signed_page,     // 1 contract form
    Sketch::exchange_page,   // 2 change of collection
    Sketch::closed_page,     // 3 closing form
    Sketch::euro_page,       // 4 account statement
    Sketch::minus_page,      // 5 credit note
    Sketch::none,            // 6
    Sketch::banknote,        // 7 cash movements
    Sketch::card,            // 8 customer card
    Sketch::meter_question,  // 9 presumed reading
    Sketch::meter_swap,      // 10 meter replacement
    Sketch::plus_page,       // 11 added items and events
    Sketch::percent_page,    // 12 arrears interest
    Sketch::fiscal_card,     // 13 fiscal code
    Sketch::invoice,         // 14 invoice
    Sketch::eye,             // 15 customer id shown or hidden
};

// The pictures never change, so every customer form shares one list.
const brenvox::forms::ImageList& customer_toolbar_images() {
  static const brenvox::forms::ImageList images = [] {
    brenvox::forms::ImageList list;
    master_data::add_toolbar_pictures(list, kPictures);
    return list;
  }();
  return images;
}

bool customer_code_above_zero(const CustomerForm& form) {
  return to_number(form.Fendrix1(customer_field::kCode).valore()).value_or(0) > 0;
}

bool customer_loaded(const CustomerForm& form) {
  return form.state().RecordMode == records::record_mode::kLoaded && customer_code_above_zero(form);
}

void open_mask(CustomerForm& form, std::string_view name) {
  if (auto mask = records::make_window_or_tell(form.app(), form.state(), name)) records::OpenForm(*mask, true, "");
}

// The request mask reads its job from the shared state when it is made; a
// mask that does not open leaves the state as it was.
void open_request_job(CustomerForm& form, int job) {
  const records::DataFormMaker* maker = records::maker_or_tell(form.app(), form.state(), mask_name::kRequests);
  if (!maker) return;
  form.state().ServerMode = 0;
  form.state().RequestCode = std::int16_t(job);
  records::OpenForm(*(*maker)(form.app(), form.state()), true, "");
}

// The contract, collection-change and closing documents of the customer
// whose id field 27 holds; an empty id prints the page's header alone.
void print_document(CustomerForm& form, std::string_view name) {
  const double id = to_number(form.Fendrix1(customer_field::kCustomerId).valore()).value_or(0);
  printing::PrintDocument(form.app(), form.services().site, form.state(), name,
                          brenvox::controls::round_to_long(id).value_or(0));
}

// A credit note needs a bill: the chosen row of the bills grid.
void credit_note(CustomerForm& form) {
  const brenvox::forms::Grid& bills = form.Grid1(kBillsGrid);
  if (!bills.visible()) return;
  const records::ModuleState& state = form.state();
  if (state.SelectedGrid != kBillsGrid || state.SelectedRow < 1 || bills.row() < 1) {
    records::tell(form.app(), kChooseBill);
    return;
  }
  open_request_job(form, request_job::kCreditNote);
}

void invoice(CustomerForm& form) {
  if (customer_loaded(form)) open_request_job(form, request_job::kInvoice);
}

void added_items(CustomerForm& form) {
  if (customer_code_above_zero(form)) open_request_job(form, request_job::kAddedItems);
}

void cash_movements(CustomerForm& form) {
  if (!customer_loaded(form)) return;
  if (auto mask = records::make_window_or_tell(form.app(), form.state(), mask_name::kCashDesk)) prepare_cash_desk(*mask, form);
}

void arrears_interest(CustomerForm& form) {
  if (customer_loaded(form)) open_mask(form, mask_name::kArrearsInterest);
}

void customer_card(CustomerForm& form) { printing::PrintCustomerCard(form.app(), form.services().site, form); }

void toggle_customer_id(CustomerForm& form) {
  brenvox::fendrix::InputField& id = form.Fendrix1(customer_field::kCustomerId);
  id.set_visible(!id.visible());
}

struct Command {
  std::string_view key;
  void (*run)(CustomerForm&);
};

// In the order the keys are compared.
constexpr Command kCommands[] = {
    {"Contratto", [](CustomerForm& form) { print_document(form, "Contratto"); }},
    {"Esazione", [](CustomerForm& form) { print_document(form, "Esazione"); }},
    {"Chiusura", [](CustomerForm& form) { print_document(form, "Chiusura"); }},
    {"Estratto", [](CustomerForm& form) { open_mask(form, mask_name::kStatement); }},
    {"Nota Credito", credit_note},
    {"Codice Fiscale", fill_fiscal_code},
    {"Consumo", propose_presumed_reading},
    {"Sostituzione", replace_meter},
    {"Combinato", added_items},
    {"Fattura", invoice},
    {"Contabili", cash_movements},
    {"Scheda", customer_card},
    {"FatInte", arrears_interest},
    {"Vuoto1", toggle_customer_id},
};

}  // namespace

void build_customer_toolbar(CustomerForm& form) {
  auto& bar = form.get<brenvox::forms::Toolbar>("Toolbar1");
  for (const CustomerButton& item : kButtons) {
    brenvox::forms::ToolButton button;
    button.key = std::string(item.key);
    button.image = item.image;
    button.tooltip = std::string(item.tooltip);
    bar.add_button(std::move(button));
  }
  bar.set_image_list(&customer_toolbar_images());
  bar.on_button_click = [&form, &bar](int number) { run_customer_command(form, bar.button(number).key); };
}

void run_customer_command(CustomerForm& form, std::string_view key) {
  for (const Command& command : kCommands) {
    if (command.key == key) {
      command.run(form);
      return;
    }
  }
}

}  // namespace tavrel::customers
