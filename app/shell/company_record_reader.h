// Reading the work area's company row into the module state's company
// record, and writing the company's two logos to their files, through the
// main window's query control with the statements the main window has
// always sent.
#pragma once

#include "app/records/company_record.h"
#include "app/shell/program_site.h"

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::shell {

// The select of the 50 columns, in the record's order.
extern const char* const kCompanySelect;

// Sends the select and reads row 1 into `record`, each value converted to
// its field's type; a missing row or value gives 0, the empty text or the
// zero date. The query control shows its own errors.
void read_company_record(brenvox::corvinde::QueryControl& control, records::CompanyFields& record);

// Submits, without waiting, the statements that write the columns logo and
// logofa to "\Report\logo.jpg" and "\Report\logofa.jpg" of the site; the
// Report folder is made first. They run at the session's next execution,
// and a failed one (no logo stored) is discarded then.
void write_company_logos(brenvox::corvinde::QueryControl& control, const ProgramSite& site);

}  // namespace tavrel::shell
