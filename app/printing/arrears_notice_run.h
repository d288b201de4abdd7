// The formal notices that the request mask hands to the document printing
// once the user has confirmed their number: the selection statement and
// what the printing writes on each notice and charges for it. The printing
// runs the statement itself; the shell provides it through
// CustomerServices::arrears_notices.
#pragma once

#include <string>

namespace tavrel::printing {

struct ArrearsNoticeRun {
  std::string statement;     // the "$cursor=ExtDiff(" call
  std::string request_date;  // DDMMYYYY
  // Events written for each notified customer, 0 for none.
  int first_event = 0;
  int second_event = 0;
  std::string protocol_number;
  std::string protocol_date;
  // The bill item charged to each notified customer, in this period and year.
  std::string charge_item;
  std::string charge_period;
  std::string charge_year;
  bool pdf = false;  // printed as a PDF document, else exported to a file
};

}  // namespace tavrel::printing
