// What a document's body reads before it draws: for a bill its header row
// in testboll, its billing period, the credit note's reference bill and its
// title word; for every document the customer's row. The page header's 24
// values are made from them.
#pragma once

#include <cstdint>
#include <string>

#include "controls/common/decimal_number.h"
#include "app/printing/page_header.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

class DocumentQuery;

// The bill's row of testboll; 0, empty or the zero date when not found.
struct BillHeader {
  std::int32_t id = 0;            // blidpro
  std::int16_t period_code = 0;   // bl_mese
  std::int16_t year = 0;          // bl_anno
  std::int32_t customer_code = 0; // blposiz, the supply's position
  std::int32_t number = 0;        // blnumfa; 0 while unnumbered
  std::string series;             // blalffa
  brenvox::controls::FormValue due_date, issue_date;  // bldatsc, bldatem
  std::string kind;               // bltippa, after the work-area rule
  brenvox::controls::Decimal total;                  // bltotbo, negative for credit notes and losses
  std::int32_t reference_id = 0;  // blidrif: the bill a credit note refers to
  std::int32_t consumption_bill_id = 0;  // blidcon: whose consumption rows it shows
  std::int32_t customer_id = 0;   // blidute
  brenvox::controls::Decimal credit;                 // blcredit
};

// The bill a credit note refers to.
struct ReferenceBill {
  std::int16_t period_code = 0;  // 0: no reference line
  std::int32_t number = 0;
  std::string series;
  brenvox::controls::FormValue date;
};

// The customer's row as the body's select lists it (columns 1 to 29).
struct CustomerRow {
  std::string name, house_number, staircase, interior, postal_code, fiscal_code, vat_number;
  std::string municipality, province, street, use;
  std::int32_t position = 0;                      // 12 utposiz
  brenvox::controls::FormValue supply_start;      // 13 utdatin
  brenvox::controls::FormValue birth_date;        // 14 utdatna
  std::string birth_place_code;                   // 15 utcodco
  std::int32_t customer_type = 0;                 // 16 uttipo
  std::int32_t dwelling_units = 0;                // 17 utncond
  std::string recipient_name, recipient_street, recipient_house_number, recipient_staircase,
      recipient_interior, recipient_postal_code, recipient_municipality_code;  // 18 to 24
  std::int32_t annual_minimum = 0;                // 25 utminim
  brenvox::controls::FormValue supply_end;        // 26 utdatfi
  std::string meter_serial;                       // 27 utmatco
  brenvox::controls::Decimal minimum_correction;                     // 28 cacormin
  std::string supply_note;                        // 29 utultrag
};

struct BillDocument {
  BillHeader bill;
  std::string period_description;
  brenvox::controls::FormValue period_start, period_end;
  std::string title_word;  // "Nota", "Rata", "Perdita" or "Fattura"
  ReferenceBill reference;
  CustomerRow customer;
  // The heading every page of the document repeats.
  PageHeaderValues page;
};

// Reads the bill `id`: its header row (the kind letter after the work-area
// rule), its period, title word and reference bill. Whatever is not found
// stays 0, empty or the zero date.
void ReadBill(DocumentQuery& query, std::int32_t id, bool installments_as_invoices, BillDocument& doc);

// Reads the customer `customer_id` with the tariff category valid on
// `reference_date`; false unless exactly one row came back.
bool ReadCustomerRow(DocumentQuery& query, std::int32_t customer_id, const brenvox::controls::FormValue& reference_date,
                     CustomerRow& row);

}  // namespace tavrel::printing
