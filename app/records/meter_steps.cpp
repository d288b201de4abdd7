// The meter form's statements (see meter_steps.h).
#include "app/records/meter_steps.h"

#include "controls/common/dal_literals.h"

namespace tavrel::records {

std::string dal_date(const brenvox::controls::FormValue& date) {
  const auto d = date.as_date_parts();
  return brenvox::controls::date_to_dal(d.day, d.month, d.year);
}

std::string meter_reading_insert(const std::string& position, const brenvox::controls::FormValue& date,
                                 const std::string& reading, const std::string& serial) {
  return "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (" + position + ",'" + dal_date(date) + "'," +
         reading + ",'" + serial + "');";
}

}  // namespace tavrel::records
