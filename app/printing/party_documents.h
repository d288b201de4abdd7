// The bodies of the three documents of a supply printed from the
// customer's own row: the contract ("Contratto"), the collection change
// ("Esazione") and the closing ("Chiusura"). Their fixed wording is in the
// templates; the body fills in the customer's data at fixed places and, for
// the contract, the one-off amounts with their VAT and totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/printing/bill_document.h"

namespace tavrel::printing {

struct DocumentPrint;

// What the three documents look up from the customer's row: the birth
// place's name, the customer type's description, the mail recipient's
// municipality and province; empty when not found exactly once.
struct PartyLookups {
  std::string birth_place, customer_type, recipient_municipality, recipient_province;
};

PartyLookups ReadPartyLookups(DocumentPrint& print, const CustomerRow& customer);

// The name blocks of the document `name`, written after its page header.
void WritePartyBlocks(DocumentPrint& print, std::string_view name, const CustomerRow& customer,
                      const PartyLookups& lookups);

// The contract's amounts of works, guarantee deposit and policy with their
// VAT, then their totals; written only when the template's option 1 is 0.
void WriteContractAmounts(DocumentPrint& print, std::int32_t customer_id);

}  // namespace tavrel::printing
