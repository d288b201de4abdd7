// The request mask (MaskSel): one form for some thirty jobs. The opener sets
// RequestCode and ServerMode and makes a new mask; the mask keeps that job
// for its whole life, whatever masks are opened after it. Its load lays the
// design out for the job (mask_layouts.h), its activation readies the main
// window's run button, and the run button either queues a request row for
// the processing service (queued_request.h) or runs a stored procedure at
// once (immediate_run.h). While it is open it is the CallerForm.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"
#include "app/requests/mask_entries.h"
#include "app/requests/mask_layout.h"
#include "app/requests/request_jobs.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"

namespace tavrel::requests {

inline constexpr const char* kRequestMaskName = "MaskSel";

class MaskSel : public records::DataForm {
 public:
  MaskSel(brenvox::forms::Application& app, records::ModuleState& state, customers::CustomerServices& services);

  // The job this mask was opened for.
  const RequestJob& job() const { return job_; }
  int request_code() const { return key_.code; }
  bool queued() const { return key_.queued; }

  // The bill that the credit note works on, kept across the clearing of the fields.
  std::int16_t periodo = 0;
  std::int16_t anno = 0;
  std::string Alfa;

  // The run button: the mandatory check, then the job queued or run.
  void SubPrint() override;

  brenvox::forms::ListBox& List1() const { return *list1_; }
  brenvox::forms::ListBox& List2() const { return *list2_; }
  brenvox::forms::CheckBox& Check1() const { return *check1_; }
  brenvox::forms::Label& Codice(int index) const;
  brenvox::forms::Control& control(const MaskControl& which) const;

  // The values the run reads, and who runs it today.
  MaskEntries entries() const;
  RunContext run_context() const;

  customers::CustomerServices& services() const { return services_; }

 protected:
  void on_load() override;
  void on_activate() override;
  void on_deactivate() override;
  void on_unload(bool& cancel) override;

 private:
  void lay_out();
  void write_back_chosen_bill();
  void keep_chosen_bill();
  void tick_alone(brenvox::forms::ListBox& list, int item);
  // A list with entries but no current entry takes its first.
  void settle_lists();
  // The easy loading makes some fields mandatory by what was filled in.
  void apply_combined_rules();
  bool mandatory_fields_filled();

  customers::CustomerServices& services_;
  const JobKey key_;
  const RequestJob& job_;
  brenvox::forms::ListBox* list1_ = nullptr;
  brenvox::forms::ListBox* list2_ = nullptr;
  brenvox::forms::CheckBox* check1_ = nullptr;
};

// Makes a mask for the job in RequestCode and ServerMode and loads it, so
// that the opener's OpenForm clears what the load wrote.
std::shared_ptr<MaskSel> make_request_mask(brenvox::forms::Application& app, records::ModuleState& state,
                                           customers::CustomerServices& services);

// Registers the mask's maker in the module state.
void add_request_mask_maker(records::ModuleState& state, customers::CustomerServices& services);

// The mask's shipped definition.
const brenvox::forms::ShippedForm& request_mask_definition();

}  // namespace tavrel::requests
