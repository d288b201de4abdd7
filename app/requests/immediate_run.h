// The jobs the request mask runs at once: a stored procedure called with
// the mask's values, then a result window for the summaries, the formal
// notices handed to the document printing, or the open customer read
// again for the jobs on that customer, which close the mask.
#pragma once

namespace tavrel::requests {

class MaskSel;

void run_immediate_job(MaskSel& mask);

}  // namespace tavrel::requests
