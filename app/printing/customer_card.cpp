// The customer card (see customer_card.h).
#include "app/printing/customer_card.h"

namespace tavrel::printing {

void PrintCustomerCard(brenvox::forms::Application&, const PrintSite&, records::DataForm&) {}

}  // namespace tavrel::printing
