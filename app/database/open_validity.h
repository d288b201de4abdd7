// The mark of an open record: a customer, a meter or any versioned record
// whose validity ends on 31/12/2029 is still in force, and the active
// customer of a supply position is the one whose end date is that day.
// The demonstration data and every form that opens a version write it;
// the masks and commands that look for the active record look for it.
#pragma once

namespace tavrel::schema {

// As a date field shows it.
inline constexpr const char* kOpenValidityEnd = "31/12/2029";
// As a DAL date literal and a date field's typed input hold it.
inline constexpr const char* kOpenValidityEndDal = "31122029";

}  // namespace tavrel::schema
