// The variable heading of a document page (company lines and title of a
// bill, the customer and supply block of every kind, each kind with its own
// layout) and the page break of a bill, written over the fixed frames that
// the document's template draws.
#pragma once

#include <cstdint>
#include <string>

#include "app/printing/document_header.h"
#include "app/records/company_record.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

class PrintScript;

// The heading's values, in the order the prints hand them over. Dates that
// are not set (the zero date, or no date value) are not printed.
struct PageHeaderValues {
  std::int32_t number = 0;  // a bill's document number; for the other kinds the customer code
  std::string series;
  brenvox::controls::FormValue document_date;
  std::string name;
  std::string street, house_number, staircase, interior, postal_code, municipality, province;
  std::string fiscal_code, vat_number;
  std::string status;       // "Ristampa", "Prova di stampa" or empty
  std::string kind;         // "Fattura", "Utenti", "Contratto", "Chiusura", "Esazione", "Ricevuta"
  std::string title_word;   // "Fattura", "Nota", "Rata", "Perdita"
  std::int32_t customer_code = 0;  // a bill's customer
  std::string period;       // a bill's supply period
  double annual_minimum = 0;
  std::string use;          // the tariff category's description
  double minimum_correction = 0;  // 1: the category has no annual minimum
  double dwelling_units = 0;
  std::string supply_note;
  brenvox::controls::FormValue due_date;
};

// The company block of a bill reads `company`.
void WritePageHeader(PrintScript& script, const records::CompanyFields& company, const PageHeaderValues& values);

// Closes the full bill page `page` with its number and opens the next one
// (document header for "Fattura" with `options`) with the next number.
void WritePageBreak(PrintScript& script, std::int16_t page, const TemplateOptions& options);

}  // namespace tavrel::printing
