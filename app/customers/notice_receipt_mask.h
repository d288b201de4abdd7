// The notice-receipt mask (MaskPist, "Acquisizione automatica avviso di
// ricevimento messa in mora"): the operator sets the operation date and
// the event codes once, then reads the barcode of each returned formal
// notice into the position field. Whenever a field loses the focus with a
// position there, the mask finds the active customer of that position and
// the balance owed on the operation date; a remaining debt keeps the
// notice in force, no debt resolves it and clears the legal flag. The
// receipt's events go to mov__int in one transaction, the last receipt is
// shown and the position field waits for the next one.
#pragma once

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

inline constexpr const char* kNoticeReceiptMask = "MaskPist";

namespace notice_receipt_field {
inline constexpr int kPosition = 0;
inline constexpr int kOperationDate = 1;
inline constexpr int kNotifiedEvent = 2;        // written either way
inline constexpr int kAwaitingPaymentEvent = 3; // written while in force
inline constexpr int kAwaitedNoticeEvent = 4;   // removed either way
inline constexpr int kInForceRemovedEvent = 5;  // removed while in force
inline constexpr int kResolvedEvent = 6;        // written when resolved under the flag
inline constexpr int kOperator = 7;
inline constexpr int kResolvedRemovedEvent = 8; // removed when resolved
inline constexpr int kPaidFirstEvent = 9;       // written when resolved under the flag
}  // namespace notice_receipt_field

class NoticeReceiptMask : public records::DataForm {
 public:
  NoticeReceiptMask(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // Handles the receipt whose position field 0 holds; nothing when none.
  void acquire_receipt();

 protected:
  void on_load() override;
  void on_activate() override;

 private:
  CustomerServices& services_;
};

// The mask's shipped definition.
const brenvox::forms::ShippedForm& notice_receipt_mask_definition();

}  // namespace tavrel::customers
