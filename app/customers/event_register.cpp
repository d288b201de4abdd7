// The event register's statements (see event_register.h).
#include "app/customers/event_register.h"

namespace tavrel::customers {

// The three functions here only build statement text; running it is left to the caller. Position
// and event go in unquoted, while the date gets its quotes here and must come without them.
std::string event_insert(const std::string& position, const std::string& dal_date, int operator_code,
                         const std::string& event) {
  return "Insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (" + position + ",'" + dal_date + "'," +
         std::to_string(operator_code) + "," + event + ");";
}

// Day and operator play no part in the match, so the same event recorded on several days goes in
// one statement.
std::string event_delete(const std::string& position, const std::string& event) {
  return "delete mov__int where intposiz==" + position + " and IntEv==" + event + ";";
}

// Selects by customer id, not by the position the other two statements use.
std::string legal_flag_clear(const std::string& customer_id) {
  return "update ana__ute set utflpres='' where iuteid==" + customer_id + ";";
}

}  // namespace tavrel::customers
