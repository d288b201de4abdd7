// Every job's layout of the request mask, by request code and mode, and
// how a layout is put onto a mask. The tables live one file per family of
// jobs (layouts_*.cpp).
#pragma once

#include <string>
#include <vector>

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

class MaskSel;

// A job's layout: its request code, whether it is queued, and its face.
struct JobLayout {
  int request_code = 0;
  bool queued = false;
  MaskLayout layout;
};

// The layout of a job, nullptr for a job no caller opens.
const MaskLayout* mask_layout(int request_code, bool queued);

// Shows and changes the layout's controls, hides every other one, sets the
// tab order, the lists' items and the help texts; `mail` is the operator's
// e-mail address for the banner.
void apply_layout(MaskSel& mask, const MaskLayout& layout, const std::string& mail);

// The families of jobs, each in its own file.
std::vector<JobLayout> customer_job_layouts();      // 7, 8 and 30, at once
std::vector<JobLayout> summary_layouts();           // 0, 1 and 2, at once
std::vector<JobLayout> combined_loading_layouts();  // 18, at once
std::vector<JobLayout> notice_layouts();            // 17, at once
std::vector<JobLayout> meter_and_due_date_layouts();  // 20 and 13, queued
std::vector<JobLayout> arrears_and_charge_layouts();  // 14 and 15, queued
std::vector<JobLayout> list_and_billing_layouts();    // 2, 9, 31 and 11, queued
std::vector<JobLayout> movement_layouts();            // 22 and 23, queued
std::vector<JobLayout> bill_and_payment_layouts();    // 3, 4, 10 and 21 queued; 3 at once
std::vector<JobLayout> code_table_layouts();          // 1, 5, 6, 12 and 16, queued

}  // namespace tavrel::requests
