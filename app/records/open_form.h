// Form activation and clearing. OpenForm parses the form's design data (its
// Tag and its fields' sort letters and read-only marks) into the module
// state, lays out the detail grids' headers and shows the form; every
// activation runs it again, so the module state describes the active form.
// ClearForm puts a form into new-record mode with every field and grid
// emptied, then runs the form's after-clear step.
#pragma once

#include <string_view>

namespace tavrel::records {

class DataForm;

// `sort_string` holds one sort letter per Fendrix1 field, then one per
// Fendrix2 field; fields beyond its end keep their own. `clear` clears the
// form before it is shown.
void OpenForm(DataForm& form, bool clear, std::string_view sort_string);

void ClearForm(DataForm& form);

// A PercStat of 100 or more makes a field read-only; the engine moves fields
// in and out of that state by these steps.
namespace perc_stat {
inline constexpr int kReadOnly = 100;
inline constexpr int kUnlockedForNewRecord = 90;  // ClearForm lowers 100 to 10, 101 to 11
inline constexpr int kRowKeyUnits = 1;  // units digit of a detail grid's row-key column
}  // namespace perc_stat

}  // namespace tavrel::records
