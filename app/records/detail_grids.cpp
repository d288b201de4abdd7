// The detail grids (see detail_grids.h).
#include "app/records/detail_grids.h"

#include "app/records/data_form.h"

namespace tavrel::records {

void LoadDetailGrids(DataForm& /*form*/, bool /*current_result*/, bool /*alert*/) {}

}  // namespace tavrel::records
