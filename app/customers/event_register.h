// The customer's event register (mov__int) and legal flag (utflpres of
// ana__ute): the statements that write an event of a position, remove
// one, and clear the flag, for every mask that records customer events.
// Their arguments are DAL literals already checked by the caller.
#pragma once

#include <string>

namespace tavrel::customers {

// Writes event `event` of the position on the day (eight DAL digits) by
// the operator.
std::string event_insert(const std::string& position, const std::string& dal_date, int operator_code,
                         const std::string& event);

// Removes every event `event` of the position.
std::string event_delete(const std::string& position, const std::string& event);

// The customer (iuteid) is no longer under formal notice.
std::string legal_flag_clear(const std::string& customer_id);

}  // namespace tavrel::customers
