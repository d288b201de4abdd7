// Detail-row editing (see detail_rows.h).
#include "app/records/detail_rows.h"

#include "app/records/data_form.h"

namespace tavrel::records {

void HideGridEditors(DataForm& /*form*/, int /*grid*/) {}

}  // namespace tavrel::records
