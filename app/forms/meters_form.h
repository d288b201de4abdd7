// The meters form (Misuratori): the master-data template with toolbar
// states of its own, chosen by the context the form was opened in, and
// Print hidden. Opened from the main menu it keeps the register (New,
// Salva, Cut, Ricerca, Duplica); opened by the customer form for one of
// its meters (activation mode) it offers only Salva, which activates the
// meter, and Duplica, which replaces it. Each form keeps the context it was
// opened in for its whole life, so one meters window never changes what
// another offers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/forms/master_data_form.h"

namespace tavrel::master_data {

// The context of the main menu: the register itself. Any other context
// (the customer form gives its own name) is activation mode.
inline constexpr std::string_view kMetersMenuContext = "Misuratori";

class MetersForm : public MasterDataForm {
 public:
  MetersForm(brenvox::forms::Application& app, const MasterForm& table_row, records::ModuleState& state,
             MainWindowBars& bars, std::string context);

  const std::string& context() const { return context_; }
  bool opened_from_menu() const { return context_ == kMetersMenuContext; }

  // Salva and Duplica carry a fitted meter to its customer (meter_steps.h).
  bool after_save() override;
  AfterDuplicate on_duplicate() override;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_deactivate() override;
  void on_unload(bool& cancel) override;

 private:
  const std::string context_;
};

// The form table's maker: a meters form in the context handed over in
// `state.MeterFormContext`, which it empties.
std::shared_ptr<records::DataForm> make_meters_form(brenvox::forms::Application& app, const MasterForm& table_row,
                                                    records::ModuleState& state, MainWindowBars& bars);

// Opens a new meters form in `context` (kMetersMenuContext from the main
// menu) through the maker registered in `state`, cleared by OpenForm;
// nullptr when no maker is registered.
std::shared_ptr<records::DataForm> open_meters_form(brenvox::forms::Application& app, records::ModuleState& state,
                                                    std::string_view context);

}  // namespace tavrel::master_data
