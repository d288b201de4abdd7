// What the program prints: the person's data sheet, the facsimile of the
// fiscal-code card and the archive list. Each writes one document on a
// print job; handing it to the printer is the caller's.
#pragma once

#include <string>
#include <vector>

#include "fiscalcode/archive.h"
#include "platform/forms/print_job.h"

namespace brenvox::nerbal {

struct PersonData {
  std::string surname;
  std::string given_name;
  std::string sex;
  std::string birth_date;
  std::string place;
  std::string province;
  std::string code;
};

// Below this height (twips) a new archive row starts a new page.
inline constexpr int kArchivePageEnd = 15544;

void PrintDataSheet(forms::PrintJob& job, const PersonData& person);
void PrintCardFacsimile(forms::PrintJob& job, const PersonData& person, int year);
void PrintArchive(forms::PrintJob& job, const std::vector<ArchiveRecord>& rows);

}  // namespace brenvox::nerbal
