// Placeholder body, replaced by the statement print's own code.
#include "app/printing/statement_grid.h"

namespace tavrel::printing {

void PrintStatementGrid(brenvox::forms::Application&, const PrintSite&, records::DataForm&) {}

}  // namespace tavrel::printing
