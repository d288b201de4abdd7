// The cash desk (MaskCont): the mask in which the operator enters one
// accounting movement for the customer open on the customer form. It keeps
// the receipt option tied to the reason's bill-reference flag ("R" only),
// computes the change from the banknotes, and "Incasso multiplo" lists the
// customer's open bills so that one amount can settle several of them. The
// main toolbar's Print key registers the movement (cash_desk_registration.h).
#pragma once

#include <memory>
#include <vector>

#include "app/customers/customer_services.h"
#include "app/customers/open_bill_lines.h"
#include "app/records/data_form.h"

namespace brenvox::forms {
class CheckBox;
class CommandButton;
class Label;
class ListBox;
}  // namespace brenvox::forms

namespace tavrel::customers {

class CashDesk : public records::DataForm {
 public:
  CashDesk(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // True once the open-bill list is built: the amount is spread over the
  // ticked bills.
  bool MultiCollectionMode = false;
  // One entry per line of List1, in its order.
  std::vector<OpenBill> OpenBillTable;

  // Registers the movement (the main toolbar's Print key).
  void SubPrint() override;

  // "Incasso multiplo": lists the open bills of the customer form's bills
  // grid and switches to multiple collection.
  void build_open_bill_list();

  CustomerServices& services() const { return services_; }
  brenvox::forms::ListBox& open_bills() const { return *open_bills_; }
  brenvox::forms::ListBox& receipt_lines() const { return *receipt_lines_; }
  brenvox::forms::CheckBox& clear_legal_flag() const { return *clear_legal_flag_; }
  brenvox::forms::CheckBox& print_receipt() const { return *print_receipt_; }

 protected:
  void on_load() override;
  void on_activate() override;

 private:
  void show_print_key();
  // The receipt box and fields 13 to 16 by the reason's reference flag.
  void apply_receipt_option();
  void receipt_option_clicked();
  void field_lost_focus(InputField& field);
  void field_double_clicked(InputField& field);
  void sum_ticked_bills();

  CustomerServices& services_;
  brenvox::forms::CommandButton* multi_collection_ = nullptr;
  brenvox::forms::Label* list_header_ = nullptr;
  brenvox::forms::ListBox* open_bills_ = nullptr;
  brenvox::forms::ListBox* receipt_lines_ = nullptr;
  brenvox::forms::CheckBox* clear_legal_flag_ = nullptr;
  brenvox::forms::CheckBox* print_receipt_ = nullptr;
};

// Makes a cash desk; the opener shows it (prepare_cash_desk).
std::shared_ptr<CashDesk> make_cash_desk(brenvox::forms::Application& app, records::ModuleState& state,
                                         CustomerServices& services);

// The mask's shipped definition.
const brenvox::forms::ShippedForm& cash_desk_definition();

}  // namespace tavrel::customers
