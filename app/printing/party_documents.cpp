// Placeholder bodies, replaced by the documents' own code.
#include "app/printing/party_documents.h"

namespace tavrel::printing {

PartyLookups ReadPartyLookups(DocumentPrint&, const CustomerRow&) { return {}; }
void WritePartyBlocks(DocumentPrint&, std::string_view, const CustomerRow&, const PartyLookups&) {}
void WriteContractAmounts(DocumentPrint&, std::int32_t) {}

}  // namespace tavrel::printing
