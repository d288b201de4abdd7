// Delete by search (see delete_by_search.h).
#include "app/forms/delete_by_search.h"

#include "app/records/data_form.h"
#include "app/records/search_records.h"

namespace tavrel::forms {

void delete_by_search(records::DataForm& form) {
  records::ModuleState& state = form.state();
  if (!state.Corvinde1) return;
  // The mode has to be in place before the search starts, and goes to kLoaded once it returns,
  // whether or not rows were deleted.
  state.RecordMode = records::record_mode::kDeleteBySearch;
  records::SearchRecords(form, true, false);
  state.RecordMode = records::record_mode::kLoaded;
}

}  // namespace tavrel::forms
