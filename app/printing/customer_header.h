// The page header's values of the customer loaded on the customer form:
// the code, the reference date, the name and the supply address, the fiscal
// code and the VAT number, as the customer's prints (the card, the
// receipt) hand them to WritePageHeader.
#pragma once

#include <string_view>

#include "app/printing/page_header.h"

namespace tavrel::records {
class DataForm;
}

namespace tavrel::printing {

// The values of `customer_form` for a page of `kind`, titled "Utenti".
PageHeaderValues customer_page_header(const records::DataForm& customer_form, std::string_view kind);

}  // namespace tavrel::printing
