// The meter replacement ("Sostituzione") on the customer form's meters
// grid. A single meter entered but not yet active (state "#") opens in the
// meters form ready to be activated. With an active meter of open validity
// and a new meter entered beside it, the old meter is marked replaced and
// the new one's row removed in one checked transaction, and the meters form
// opens on the old meter with the new one's data for the user to complete
// the replacement. Without a new meter nothing changes.
#pragma once

#include "app/database/open_validity.h"

namespace tavrel::customers {

class CustomerForm;

// The meters grid's states and the end of an open validity.
inline constexpr const char* kMeterEntered = "#";
inline constexpr const char* kMeterActive = "A";
using schema::kOpenValidityEnd;
inline constexpr const char* kOpenValidityEndInput = schema::kOpenValidityEndDal;

void replace_meter(CustomerForm& form);

}  // namespace tavrel::customers
