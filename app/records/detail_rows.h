// Detail-row editing: the line of editor fields (Fendrix2) over a detail
// grid, shown for one row and put away again.
#pragma once

namespace tavrel::records {

class DataForm;

// Puts away the editor line of detail grid `grid`.
void HideGridEditors(DataForm& form, int grid);

}  // namespace tavrel::records
