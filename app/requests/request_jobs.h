// The request mask's jobs, one row each: the face the mask takes, what its
// activation focuses and writes, the run button it readies, and what the
// run does (the request row's columns, the stored procedure's call, the
// result window's title and columns). The mask, the run button, the calls
// and the results read their job's row; the menu opens jobs by the names
// in job_codes.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/requests/immediate_calls.h"
#include "app/requests/job_codes.h"
#include "app/requests/mask_layout.h"
#include "app/requests/queued_columns.h"

namespace tavrel::requests {

// The picture and tooltip of the main window's run button.
enum class RunButton {
  start,           // "Avvia elaborazione server"
  server_request,  // "Invia richiesta elaborazione al server"
  mailed,          // the envelope, "Invia a: " and the operator's address
  invoice,
  credit_note,
};

enum class RunKind {
  request_row,       // a row into Richieste for the processing service
  bulk_row,          // a row into Elabora, the bulk jobs' service
  result_window,     // a summary's procedure, its rows in a new window
  formal_notices,    // counted, confirmed, handed to the document printing
  on_open_customer,  // a procedure on the open customer, read again after
};

// A detail column of the result window: its title (a leading "+" sums it),
// and the lookup and decimals where the summary gives them; a year shows
// without a thousands point, the amounts and counts with theirs.
struct ResultColumn {
  int column;
  const char* tag;
  const char* codice = nullptr;
  const char* decodifica = nullptr;
  std::optional<int> decimali = std::nullopt;
  bool identifier = false;
};

struct ResultWindow {
  // What follows the title in the window's caption.
  enum class Subject {
    period,        // the period's description and the year
    first_reason,  // the first collection reason's description
    events,        // the initial and final events' descriptions
  };
  std::string_view title;
  Subject subject = Subject::period;
  std::span<const ResultColumn> columns;
};

// The stored procedure's call of a job run at once.
using CallBuilder = std::string (*)(const MaskEntries&, const RunContext&, const OpenCustomerValues&);

inline constexpr int kNoField = -1;

struct RequestJob {
  JobKey key{};
  // None: the design stays as it is, without tab stops.
  MaskLayout (*layout)() = nullptr;
  RunKind run = RunKind::on_open_customer;
  RunButton button = RunButton::start;
  // The field the activation focuses.
  int focus = kNoField;
  // What the activation writes: the caption (empty keeps the layout's) and
  // the text that stands in an empty note.
  std::string_view opening_caption{};
  std::string_view opening_note{};
  // The activation shows List2 once it has entries.
  bool shows_list2 = false;
  QueuedColumns columns{};
  CallBuilder call = nullptr;
  const ResultWindow* result = nullptr;
  // The job works on the bill chosen in the customer's bills grid, kept
  // across the clearing of the fields.
  bool on_chosen_bill = false;
  // Ticking an entry of List1 unticks the others.
  bool single_list1_tick = false;
  // The field whose date the lookups of dated codes take as their
  // reference; 0 adds no condition of validity.
  int reference_date_field = 0;
};

// The jobs callers open.
std::span<const RequestJob> request_jobs();

// The job's row; a job no caller opens gets a row with no layout.
const RequestJob& request_job(JobKey key);

}  // namespace tavrel::requests
