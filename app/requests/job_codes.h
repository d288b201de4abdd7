// The request mask's jobs by name. A job is its request code and whether it
// is queued for the processing service or run at once; the same code names
// different jobs in the two modes (1 is the payments summary at once and
// the streets list queued). The codes are what the request rows and the
// stored procedures know the jobs by.
#pragma once

namespace tavrel::requests {

struct JobKey {
  int code = 0;
  bool queued = false;
  friend bool operator==(const JobKey&, const JobKey&) = default;
};

namespace job {

// Run at once.
inline constexpr JobKey kBilledSummary{0, false};
inline constexpr JobKey kPaymentsSummary{1, false};
inline constexpr JobKey kAccrualSummary{2, false};
inline constexpr JobKey kTotalsToDate{3, false};
inline constexpr JobKey kInvoice{7, false};
inline constexpr JobKey kCreditNote{8, false};
inline constexpr JobKey kFormalNotices{17, false};
inline constexpr JobKey kCombinedLoading{18, false};
inline constexpr JobKey kEventsSummary{30, false};

// Queued.
inline constexpr JobKey kStreetsList{1, true};
inline constexpr JobKey kCustomersList{2, true};
inline constexpr JobKey kBillsList{3, true};
inline constexpr JobKey kPaymentsList{4, true};
inline constexpr JobKey kBillItemsList{5, true};
inline constexpr JobKey kVatCodesList{6, true};
inline constexpr JobKey kReadingsList{9, true};
inline constexpr JobKey kQuantitiesList{10, true};
inline constexpr JobKey kBulkBilling{11, true};
inline constexpr JobKey kPeriodDeletion{12, true};
inline constexpr JobKey kDueDateChange{13, true};
inline constexpr JobKey kArrearsGeneration{14, true};
inline constexpr JobKey kDirectDebitCharges{15, true};
inline constexpr JobKey kRoundRenumbering{16, true};
inline constexpr JobKey kMetersList{20, true};
inline constexpr JobKey kTaxRegistryFile{21, true};
inline constexpr JobKey kAccountingMovements{22, true};
inline constexpr JobKey kCreditAndDebitList{23, true};
inline constexpr JobKey kReadingTerminalsFile{31, true};

}  // namespace job

}  // namespace tavrel::requests
