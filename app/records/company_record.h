// The company record: the one row of the work area's company table
// ana__azi, read by the main window at every activation until the customer
// form is opened, and read by the forms and prints that need the company's
// data, its document series and its cash-desk rules. Field names are the
// table's columns; an empty column reads as 0, the empty text or the zero
// date.
#pragma once

#include <cstdint>
#include <string>

#include "controls/common/form_value.h"

namespace tavrel::records {

struct CompanyFields {
  double AziCd = 0;
  std::string AziRs, AziIn, azicp, azict, azipv, azitf, azipi, azicf, azicciia, azitribu, azir2, azifx, azime;
  std::int16_t azper = 0, azic0 = 0, azic1 = 0, azic2 = 0, azic3 = 0, azic4 = 0;
  std::string azis1, azis2, azis3;
  std::int16_t azira = 0;
  double azbol = 0;
  std::int16_t azban = 0, azall = 0, azdep = 0;
  brenvox::controls::FormValue azdpz = brenvox::controls::FormValue::date_serial(0);
  std::int16_t azpec = 0;
  std::string azfom, azcapsoc;
  std::int16_t azcaufat = 0, azcaunot = 0, azcauper = 0, cod01 = 0, cod02 = 0, cod03 = 0;
  // alfa02, alfa03 and alfa04 are the document series kept for estimates,
  // installment invoices and interest invoices.
  std::string alfa01, alfa02, alfa03, alfa04;
  std::int16_t ggdop = 0, ggdod = 0, ggdrp = 0, ggdrd = 0, cod04 = 0, cod05 = 0;
  std::string FlagA01;
  std::int16_t cod06 = 0;
};

}  // namespace tavrel::records
