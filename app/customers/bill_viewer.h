// The bill detail viewer (Bollette): one read-only grid with the lines of a
// bill, the accounting movements of a bill or of a customer, or the rows a
// procedure run at once returned. The opener sets BolletteMode first, makes
// the viewer, then gives it its caption, Sincro and the id in field 0.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

// The name the viewer is opened by.
inline constexpr const char* kBillViewerName = "Bollette";

// The values of BolletteMode.
namespace bollette_mode {
inline constexpr std::int16_t kCustomerMovements = -2;
inline constexpr std::int16_t kBillMovements = -1;
inline constexpr std::int16_t kProcedureResult = 0;
inline constexpr std::int16_t kBillLines = 1;
}  // namespace bollette_mode

// The caption the openers give the movements of a bill or of a customer.
inline constexpr const char* kMovementsCaption = "Movimenti contabili";

class BillViewer : public records::DataForm {
 public:
  BillViewer(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // True: every activation searches by field 0; false: the grid takes the
  // query control's current result.
  bool Sincro = false;

  // The statement whose result the opener has just run and the viewer
  // shows when Sincro is false.
  void set_result_statement(std::string statement) { result_statement_ = std::move(statement); }

  // The document print of mode 1; other modes print nothing.
  void SubPrint() override;

 protected:
  // Lays the grid out for the mode BolletteMode holds now.
  void on_load() override;
  // Fills the grid again, by field 0 or from the current result.
  void on_activate() override;

 private:
  void show_procedure_result();

  CustomerServices& services_;
  std::string result_statement_;
  bool result_shown_ = false;
};

// Makes and loads a viewer in the mode state.BolletteMode holds.
std::shared_ptr<BillViewer> make_bill_viewer(brenvox::forms::Application& app, records::ModuleState& state,
                                             CustomerServices& services);

// The viewer's shipped definition.
const brenvox::forms::ShippedForm& bill_viewer_definition();

}  // namespace tavrel::customers
