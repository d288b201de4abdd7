// The two tables a bill's body draws from, each read in one select and
// copied whole before anything is drawn (the period look-ups in between
// replace the query control's result): the consumption rows of the bill's
// metering periods and the bill's lines with their item and VAT code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/common/decimal_number.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

class DocumentQuery;

// One row of mov__dco.
struct ConsumptionRow {
  std::int32_t period_code = 0;    // DC_MESE
  std::string meter_serial;        // DCMATCO
  std::int32_t minimum = 0;        // DCMINIM
  std::int32_t consumption = 0;    // DCCONSU
  bool estimate = false;           // DCLETAT empty: no current reading
  std::int32_t current_reading = 0, previous_reading = 0;              // DCLETAT, DCLETPR
  brenvox::controls::FormValue current_date, previous_date;            // dcdatul, dcdatpl
  std::string group_key;           // dcflag3, as stored
};

// One line of mov__bol with its item (codvo) and VAT code (tabiva).
struct BillLine {
  std::string group_key;           // blflag1, as stored; blank when ungrouped
  brenvox::controls::Decimal quantity;                // blqtavo
  std::string description, unit;   // vodescri, unimis
  brenvox::controls::Decimal amount;                  // blimpvo
  brenvox::controls::Decimal vat_rate;                // aliquo
  brenvox::controls::Decimal vat;                     // blivavo
  std::string grouping;            // raggru, trimmed
  brenvox::controls::Decimal unit_price;              // blarrot, 6 places; 0: amount / quantity
  std::int32_t period_code = 0;    // blpervo
  std::int32_t year = 0;           // blannvo
  bool periodic = false;           // blflag2 "X"
  bool periodic_when_ungrouped = false;  // blmoros "X"
  std::int32_t vat_code = 0;       // tabiva.codice
  std::string vat_description;     // tabiva.descri, as stored
  bool period_in_description = false;    // FLAGPA "S"
};

inline constexpr int kUnitPriceScale = 6;

// The consumption rows whose BLIDPRO is `consumption_bill_id`, by the
// previous reading's date.
std::vector<ConsumptionRow> ReadConsumptionRows(DocumentQuery& query, std::int32_t consumption_bill_id);

// The lines of the bill `bill_id`, in the order they were written.
std::vector<BillLine> ReadBillLines(DocumentQuery& query, std::int32_t bill_id);

}  // namespace tavrel::printing
