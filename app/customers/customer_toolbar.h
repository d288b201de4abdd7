// The customer form's own toolbar (Toolbar1): its fifteen buttons and the
// command each runs on the customer shown. A command whose precondition
// fails does nothing and says nothing, except a credit note without a
// chosen bill, which says so; a window this version does not have yet
// says so and changes nothing.
#pragma once

#include <string_view>

namespace tavrel::customers {

class CustomerForm;

// The names of the windows the commands open.
namespace mask_name {
inline constexpr const char* kStatement = "MaskEstr";
inline constexpr const char* kRequests = "MaskSel";
inline constexpr const char* kCashDesk = "MaskCont";
inline constexpr const char* kArrearsInterest = "MaskFint";
}  // namespace mask_name

// The request mask's jobs that the toolbar starts.
namespace request_job {
inline constexpr int kInvoice = 7;
inline constexpr int kCreditNote = 8;
inline constexpr int kAddedItems = 18;
}  // namespace request_job

// A credit note asked for while no bill row is chosen.
inline constexpr const char* kChooseBill = "Selezionare prima la bolletta su cui emettere la nota";

// Adds the buttons to the form's Toolbar1 and answers their clicks.
void build_customer_toolbar(CustomerForm& form);
// The command of a button's key; an unknown key does nothing.
void run_customer_command(CustomerForm& form, std::string_view key);

}  // namespace tavrel::customers
