// The cash desk opened from the customer form: its caption names the bill
// chosen on the bills grid, its amount is what is still due on that bill,
// its dates are the customer form's reference date and its reason and
// operator those of the company and of the logged-in operator. The chosen
// bill's id and amount due go to the shared state (SelectedRowId,
// TotalToPay), where the cash desk reads them.
#pragma once

namespace tavrel::records {
class DataForm;
}

namespace tavrel::customers {

class CustomerForm;

// The cash desk's fields by index.
namespace cash_desk_field {
inline constexpr int kReason = 0;
inline constexpr int kAmount = 1;
inline constexpr int kOperationDate = 2;
inline constexpr int kRegistrationDate = 3;
inline constexpr int kOperator = 4;
inline constexpr int kPaymentFlag = 5;     // the reason's FLPAG, from its lookup
inline constexpr int kSelectedTotal = 6;   // due on the bills ticked in the list
inline constexpr int kFirstEvent = 7;      // event codes to write
inline constexpr int kReferenceFlag = 8;   // the reason's FLRIFOBL, from its lookup
inline constexpr int kPostalReasonAllowed = 9;
inline constexpr int kFirstEventRemoved = 10;
inline constexpr int kSecondEvent = 11;
inline constexpr int kSecondEventRemoved = 12;
inline constexpr int kPayer = 13;
inline constexpr int kBanknotes = 14;
inline constexpr int kChange = 15;
inline constexpr int kNote = 16;
}  // namespace cash_desk_field

inline constexpr const char* kGeneralMovementsCaption = "Generazione movimenti contabili";

// Sets the caption of a new cash-desk mask, shows it (its loading runs
// then) and fills it from `customer`.
void prepare_cash_desk(records::DataForm& mask, CustomerForm& customer);

// A grid cell's amount rounded to the cent as the cash desk rounds: up
// from 0,501 (the cent plus 0.499, rounded down).
double cash_desk_cents(double amount);

}  // namespace tavrel::customers
