// The file acquisition form (AcqInca): runs one of the collection
// procedures on a file. The menu item that opens it sets RequestCode to
// the job (payments, readings or terminal file), which the form keeps for
// its whole life. Each activation lays the form out for its job and, for
// the jobs that read a file, asks for the file; the start button sends the
// procedure's call, and "Visualizza Risultati" shows the notices file the
// procedure leaves beside the input file.
#pragma once

#include "app/customers/customer_services.h"
#include "app/customers/file_acquisition_call.h"
#include "app/records/data_form.h"
#include "platform/forms/list_box.h"

namespace tavrel::customers {

inline constexpr const char* kFileAcquisitionName = "AcqInca";

// The field indexes of the form (Fendrix1).
namespace acquisition_field {
inline constexpr int kMunicipality = 0;
inline constexpr int kFirstReadingDate = 1;
inline constexpr int kLastReadingDate = 2;
inline constexpr int kConsumptionStart = 3;
inline constexpr int kConsumptionEnd = 4;
inline constexpr int kReason = 5;
inline constexpr int kRegistrationDate = 6;
inline constexpr int kReadingFlag = 7;
inline constexpr int kRound = 8;
inline constexpr int kNoticeResolved = 9;
inline constexpr int kAwaitingNotification = 10;
inline constexpr int kPaidBeforeSuspension = 11;
inline constexpr int kFurtherEvent = 12;
}  // namespace acquisition_field

class FileAcquisition : public records::DataForm {
 public:
  FileAcquisition(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  AcquisitionMode mode() const { return mode_; }
  // The start button: checks the events, then runs the job's procedure.
  void start();
  // "Visualizza Risultati": loads the notices file when there is one.
  void show_notices();

 protected:
  void on_load() override;
  void on_activate() override;
  void on_deactivate() override;
  void on_unload(bool& cancel) override;

 private:
  void lay_out();
  // False when the company values the payments need are missing; the form
  // is then closing.
  bool take_company_values();
  void ask_for_file();
  AcquisitionInputs inputs() const;

  CustomerServices& services_;
  const AcquisitionMode mode_;
  brenvox::forms::ListBox* kinds_ = nullptr;
};

// The form's shipped definition.
const brenvox::forms::ShippedForm& file_acquisition_definition();

}  // namespace tavrel::customers
