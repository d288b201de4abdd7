// The general parameters form: it edits the company's one row of ana__azi
// and never searches or creates, so it opens on that row (the company code
// of the company record in its hidden key field, then a search) and offers
// Salva alone on the toolbar. Its other handlers are the template's.
#pragma once

#include <memory>

#include "app/forms/master_data_form.h"

namespace tavrel::master_data {

class ParametriForm : public MasterDataForm {
 public:
  // The hidden field that holds the company code, the form's key.
  static constexpr int kCompanyCodeField = 11;

  using MasterDataForm::MasterDataForm;

  // The password rules' columns are refused by the server to operators
  // who may not change them, so their locked fields stay out of the save.
  bool saves_locked_fields() const override { return false; }

 protected:
  void on_load() override;
  void on_activate() override;
};

// The form table's maker of the parameters form.
std::shared_ptr<records::DataForm> make_parametri_form(brenvox::forms::Application& app, const MasterForm& row,
                                                       records::ModuleState& state, MainWindowBars& bars);

}  // namespace tavrel::master_data
