// The bill detail viewer (see bill_viewer.h).
#include "app/customers/bill_viewer.h"

namespace tavrel::customers {

std::shared_ptr<BillViewer> make_bill_viewer(brenvox::forms::Application&, records::ModuleState&,
                                             CustomerServices&) {
  return nullptr;
}

}  // namespace tavrel::customers
