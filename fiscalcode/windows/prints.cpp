/*
 * Lays out three documents on a print job the caller supplies, writing text at tab columns line by
 * line and closing each document with end_doc. The data sheet and the card facsimile set their own
 * user scale, while the archive list keeps the scale the job came with, because its page limit is
 * in twips. The archive list is the one that breaks pages itself, repeating its header on each new
 * page.
 */
#include "fiscalcode/windows/prints.h"

#include "fiscalcode/windows/pictures.h"

namespace brenvox::nerbal {

namespace {

using forms::Font;
using forms::PrintJob;

constexpr double kSheetWidth = 75;  // the sheets' user scale
constexpr double kSheetHeight = 100;
constexpr forms::Rgb kYearGreen{0, 123, 0};
constexpr int kRuleInset = 5;

Font arial(float size, bool bold = false) { return Font{"Arial", size, bold}; }

// Leaves the line open, so several calls can fill the columns of one line; the caller closes it
// with end_line.
void at(PrintJob& job, int column, const std::string& text) {
  job.tab_to_column(column);
  job.print(text);
}

// Used as fine vertical spacing, its height set by the font size. The job stays in that font
// afterwards, so callers set their own again before printing text.
void empty_line(PrintJob& job, float size) {
  job.set_font(arial(size));
  job.print_line("");
}

}  // namespace

void PrintDataSheet(PrintJob& job, const PersonData& person) {
  job.set_scale(kSheetWidth, kSheetHeight);
  job.set_font(arial(14, true));
  job.print_line(" ");
  job.set_font(arial(12, true));
  at(job, 10, "Codice fiscale di: " + person.given_name + " " + person.surname);
  job.end_line();
  job.print_line(" ");
  job.set_font(arial(10));
  const std::string dashes(100, '-');
  at(job, 10, dashes);
  job.end_line();
  // The table points at the person's own strings instead of copying them, which is fine because it
  // is used up before the function returns.
  const std::pair<const char*, const std::string*> rows[] = {
      {"Cognome:", &person.surname},       {"Nome:", &person.given_name},
      {"Sesso:", &person.sex},             {"Data di nascita:", &person.birth_date},
      {"Comune:", &person.place},          {"Provincia:", &person.province}};
  for (const auto& [label, value] : rows) {
    at(job, 10, label);
    at(job, 30, *value);
    job.end_line();
  }
  at(job, 10, dashes);
  job.end_line();
  job.print_line(" ");
  job.set_font(arial(12, true));
  at(job, 10, "Codice fiscale:");
  at(job, 30, person.code);
  job.end_line();
  job.end_doc();
}

void PrintCardFacsimile(PrintJob& job, const PersonData& person, int year) {
  job.set_scale(kSheetWidth, kSheetHeight);
  if (auto card = ProgramBitmap(kCardBitmap)) job.draw_picture(*card, 0, 0);
  // The card goes down first and the position returns to the top left corner, so that the text is
  // printed over the picture. Without a picture the text keeps the same layout.
  job.set_current_x(0);
  job.set_current_y(0);
  empty_line(job, 2);
  job.set_font(arial(16, true));
  for (int i = 0; i < 4; ++i) job.print_line("");
  at(job, 9, person.code);
  job.end_line();
  empty_line(job, 2);
  job.set_font(arial(10));
  at(job, 15, person.surname);
  job.end_line();
  at(job, 15, person.given_name);
  at(job, 52, person.sex);
  job.end_line();
  empty_line(job, 2);
  job.set_font(arial(10));
  at(job, 15, person.place);
  job.end_line();
  empty_line(job, 2);
  job.set_font(arial(10));
  at(job, 15, person.province);
  at(job, 40, person.birth_date);
  job.end_line();
  empty_line(job, 2);
  job.set_color(kYearGreen);
  job.set_font(arial(10, true));
  at(job, 3, std::to_string(year));
  job.end_line();
  job.end_doc();
}

namespace {

void archive_rule(PrintJob& job) {
  // The rule stops 5 units short of the scale's right edge.
  job.rule(0, job.scale_width() - kRuleInset, job.current_y());
}

void archive_header(PrintJob& job) {
  job.print_line("Codice fiscale - Pagina n\xB0 " + std::to_string(job.page()));
  job.print_line(" ");
  job.print_line("Archivio codici");
  job.print_line(" ");
  archive_rule(job);
  job.print_line(" ");
  at(job, 0, "NOME");
  at(job, 35, "CODICE FISCALE");
  at(job, 65, "SESSO");
  at(job, 75, "DATA");
  at(job, 90, "PROV.");
  at(job, 100, "CITTA");
  job.end_line();
  archive_rule(job);
  job.print_line(" ");
}

}  // namespace

void PrintArchive(PrintJob& job, const std::vector<ArchiveRecord>& rows) {
  job.set_font(arial(10));
  archive_header(job);
  for (const ArchiveRecord& row : rows) {
    // Tested before a row is written: one starting exactly at 15544 still goes on this page, one
    // starting at 15545 opens the next. With no rows the loop is skipped and the list is a header
    // and a total of 0.
    if (job.current_y() > kArchivePageEnd) {
      job.new_page();
      archive_header(job);
    }
    at(job, 0, row[0] + " " + row[1]);
    at(job, 35, row[2]);
    at(job, 65, row[3]);
    at(job, 75, row[4]);
    // The record holds the place before the province, but the list prints the province first, so
    // fields 6 and 5 are taken in reverse to match the header.
    at(job, 90, row[6]);
    at(job, 100, row[5]);
    job.end_line();
  }
  job.print_line(" ");
  archive_rule(job);
  job.print_line(" ");
  at(job, 10, "Totale record: " + std::to_string(rows.size()));
  job.end_line();
  archive_rule(job);
  job.end_doc();
}

}  // namespace brenvox::nerbal
