// The detail grids of a header-and-detail form: filling every grid of the
// loaded record with one detail select per grid.
#pragma once

namespace tavrel::records {

class DataForm;

// Fills every detail grid of the form; `current_result` takes the rows from
// the query control's current result instead of a select of its own;
// `alert` turns "$"-marked values into alarm lines.
void LoadDetailGrids(DataForm& form, bool current_result, bool alert);

}  // namespace tavrel::records
