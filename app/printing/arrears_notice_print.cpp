// The formal notices print (see arrears_notices.h).
#include "app/printing/arrears_notices.h"

#include <algorithm>
#include <string>

#include "app/printing/arrears_notice_batch.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/records/module_state.h"
#include "app/records/record_messages.h"

namespace tavrel::printing {
namespace {

// Draws each selected notice as script lines at fixed page coordinates. PrintArrearsNotices checks
// the date, the template, the selection and the script in that order, then hands the copied rows
// one by one to a NoticeWriter. For each row the writer records the notice in the database, draws
// the addressee and the debt, and reads the account statement through the same query control. The
// statement's table is cut into pages, and two values place all its parts: lift, the upward shift
// of the page, and slots, the number of lines on it.
constexpr const char* kTemplate = "\\Report\\Diffida.txt";
constexpr std::string_view kStopped = "le diffide non vengono stampate";
constexpr std::string_view kNoneSelected = "Nessun cliente da diffidare";
constexpr int kRowStep = 14;
// The notice's page holds this many statement rows above its signature;
// a further page lifts the table to its top and holds more.
constexpr int kFirstPageRows = 20;
// Both capacities leave room for the signature, which moves down with the rows. Its last line
// falls at 310 - 14 * 20 = 30 on a full first page and at 310 + 400 - 14 * 48 = 38 on a full
// further page.
constexpr int kFurtherPageRows = 48;
constexpr int kFurtherPageLift = 400;

constexpr struct {
  int x;
  const char* title;
} kColumnTitles[] = {{40, "Periodo"},   {160, "Anno"},     {210, "Scadenza"}, {300, "Importo"},
                     {375, "Interessi"}, {450, "Fattura"}, {510, "Data"}};
// The frame's columns: x and width.
constexpr struct {
  // The boxes adjoin, each x plus width giving the next x, and run from 35 to 555, the 520 of the
  // title bar in write_frame. The last one holds both the invoice number and its date, hence six
  // boxes for seven titles.
  int x, width;
} kColumnBoxes[] = {{35, 120}, {155, 50}, {205, 80}, {285, 80}, {365, 80}, {445, 110}};

// The first signature of the area wins; without one the notice is printed unsigned. The pointer
// leads into site, which must outlive the writer.
const NoticeSignature* signature_of(const PrintSite& site, const std::string& area) {
  for (const NoticeSignature& signature : site.notice_signatures)
    if (signature.area == area) return &signature;
  return nullptr;
}

// The right-aligned amount box of a statement column.
std::string amount_box(int x, int y, const std::string& amount) {
  return "TB " + std::to_string(x) + "|" + std::to_string(y) + "|80|15|0|2|" + amount;
}

// Keeps references to the run, the state and the script, so all three must outlive it. The reduced
// layout and the signature are settled once, from the current area at construction.
class NoticeWriter {
 public:
  NoticeWriter(const PrintSite& site, records::ModuleState& state, const ArrearsNoticeRun& run, bool with_interest,
               PrintScript& script)
      : run_(run),
        with_interest_(with_interest),
        reduced_(lists_area(site.reduced_notice_areas, state.CurrentArea)),
        signature_(signature_of(site, state.CurrentArea)),
        state_(state),
        script_(script) {}

  // The order matters: the template belongs to the first page only, and the "BT" opened here is
  // closed by the "ET" in write_statement.
  void write(const ValueRow& notice) {
    script_.write("FF");
    script_.write("FT" + script_.program_path_text(kTemplate));
    record_notice(*state_.Corvinde1, run_, notice, state_.OperatorCode);
    script_.write("BT");
    write_addressee(notice);
    write_debt(notice);
    write_statement(notice, notice_statement(*state_.Corvinde1, notice, run_.request_date));
  }

 private:
  void write_addressee(const ValueRow& notice) {
    namespace col = notice_column;
    if (const std::string c_o = care_of(notice); !c_o.empty()) script_.write_text(350, 700, c_o);
    // The reduced layout leaves out the protocol number and date, and write_debt then prints the
    // owed amount alone.
    if (!reduced_) {
      script_.write_text(90, 665, run_.protocol_number);
      script_.write_text(160, 665, run_.protocol_date);
    }
    script_.write_text(300, 680, notice.text(col::kAddressee));
    script_.write_text(300, 665, addressee_street(notice));
    script_.write_text(300, 650, addressee_last_line(notice));
    script_.write_text(190, 580, notice.text(col::kPosition) + "  " + trimmed(notice.text(col::kName)));
    script_.write_text(110, 565, supply_line(notice, " alla "));
  }

  void write_debt(const ValueRow& notice) {
    const std::string owed = notice_amount(notice.column(notice_column::kOwed));
    if (reduced_) return script_.write_text(420, 510, owed);
    script_.write_text(328, 530, notice_date(run_.request_date));
    script_.write_text(270, 520, owed);
    script_.write_text(198, 510, notice_amount(notice.column(notice_column::kInterest)));
    script_.write_text(478, 500, notice_total(notice));
  }

  // The table, with its column titles, takes the notice's page and, when
  // its rows are more than that page holds, further pages; the totals and
  // the signature close it.
  // A statement that failed (-1 rows) is drawn as an empty table.
  void write_statement(const ValueRow& notice, const NoticeStatement& statement) {
    const int count = statement.count;
    int first = 0;
    int lift = 0;
    int capacity = kFirstPageRows;
    while (true) {
      // With 60 rows the first page takes min(60, 20) - 0 = 20 and the second min(60, 68) - 20 =
      // 40, which ends the loop. Exactly 20 rows fit on one page. Rows with nothing owed count
      // too, as they keep their line.
      const int slots = std::min(count, capacity + first) - first;
      const bool last = first + slots >= count;
      for (const auto& column : kColumnTitles) script_.write_text(column.x, 366 + lift, column.title);
      if (last && signature_) write_signature(lift, slots);
      for (int k = 1; k <= slots; ++k) write_row(statement.rows[std::size_t(first + k - 1)], lift, k);
      if (last) write_totals(notice, lift, slots);
      // The page's texts end here, before the frame's boxes are drawn.
      script_.write("ET");
      script_.write("RB 0");
      write_frame(lift, slots, last);
      script_.write("SK");
      if (last) return;
      first += slots;
      lift = kFurtherPageLift;
      capacity = kFurtherPageRows;
      // A further page starts without the "FT" line, so it needs its own heading with the
      // customer's position and name.
      script_.write("FF");
      script_.write("BT");
      script_.write_text(40, 800, notice.text(notice_column::kPosition) + "  " +
                                      trimmed(notice.text(notice_column::kName)) + " - segue");
    }
  }

  // Call it only when signature_ is set. Its lines follow the table's end: with 5 rows and no lift
  // the first falls at 340 - 70 = 270.
  void write_signature(int lift, int slots) {
    const int base = lift - kRowStep * slots;
    script_.write_text(60, 340 + base, " " + signature_->place + ", data del protocollo");
    script_.write_text(300, 320 + base, "  Il Procuratore Speciale");
    script_.write_text(300, 310 + base, "     " + signature_->signatory);
  }

  // A row with nothing owed keeps its line, empty.
  void write_row(const ValueRow& row, int lift, int k) {
    namespace col = statement_column;
    if (!is_owed(row)) return;
    // Line k lies 14 below the one before: k = 3 on a further page gives 365 + 400 - 42 = 723.
    // Amount boxes are placed 8 lower than the plain texts of the same line.
    const int y = 365 + lift - kRowStep * k;
    const int box_y = 357 + lift - kRowStep * k;
    script_.write_text(40, y, row.text(col::kPeriod));
    script_.write_text(160, y, row.text(col::kYear));
    script_.write_text(210, y, row.text(col::kDueDate));
    script_.write(amount_box(285, box_y, notice_amount(row.column(col::kAmount))));
    // Without interest only the amounts are left out; the column's title and frame are still
    // drawn.
    if (with_interest_) script_.write(amount_box(365, box_y, notice_amount(row.column(col::kInterest))));
    script_.write_text(460, y, row.text(col::kInvoiceNumber));
    script_.write_text(510, y, row.text(col::kInvoiceDate));
  }

  void write_totals(const ValueRow& notice, int lift, int slots) {
    const int y = 337 + lift - kRowStep * slots;
    script_.write(amount_box(285, y, notice_amount(notice.column(notice_column::kOwed))));
    if (with_interest_) script_.write(amount_box(365, y, notice_amount(notice.column(notice_column::kInterest))));
  }

  void write_frame(int lift, int slots, bool last) {
    // The height grows as this y falls, so their sum stays 380 + lift for any number of rows: 10
    // rows give 220 and 160. Only the lower edge moves.
    const int top = 360 + lift - kRowStep * slots;
    const std::string height = std::to_string(kRowStep * slots + 20);
    const auto box = [this](int x, int y, int width, const std::string& box_height) {
      script_.write("DB " + std::to_string(x) + "|" + std::to_string(y) + "|" + std::to_string(width) + "|" +
                    box_height);
    };
    box(kColumnBoxes[0].x, top, kColumnBoxes[0].width, height);
    box(35, 360 + lift, 520, "20");
    for (std::size_t c = 1; c < std::size(kColumnBoxes); ++c)
      box(kColumnBoxes[c].x, top, kColumnBoxes[c].width, height);
    if (!last) return;
    // The boxes for the two totals hang right under the amount and interest columns: 340 plus
    // their height of 20 meets the frame's lower edge at 360, before lift and rows are counted.
    box(285, 340 + lift - kRowStep * slots, 80, "20");
    box(365, 340 + lift - kRowStep * slots, 80, "20");
  }

  // Members are initialised in this order, so reduced_ and signature_ come before state_; the
  // constructor reads its state parameter for them, not the member.
  const ArrearsNoticeRun& run_;
  const bool with_interest_;
  const bool reduced_;
  const NoticeSignature* const signature_;
  records::ModuleState& state_;
  PrintScript& script_;
};

}  // namespace

void PrintArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                         const ArrearsNoticeRun& run) {
  if (!is_request_date(run.request_date)) return;
  if (!template_ready(app, site_file_path(site, kTemplate), kStopped)) return;
  const NoticeBatch batch = select_notices(*state.Corvinde1, run);
  // No page to show: the renderer would open an empty document as if the
  // notices had been printed.
  if (batch.notices.empty()) {
    // A failed selection ends without this message, since only a selection that ran can have found
    // nobody.
    if (batch.selected) records::tell(app, std::string(kNoneSelected) + ": " + std::string(kStopped) + ".");
    return;
  }
  PrintScript script(site, "Di" + run.request_date + ".txt");
  // Tested before the loop, because writing a notice also records it: when the script is not
  // ready, no customer has been marked as notified.
  if (!script_ready(app, script, kStopped)) return;
  NoticeWriter writer(site, state, run, batch.with_interest, script);
  for (const ValueRow& notice : batch.notices) writer.write(notice);
  close_and_render(app, site, script, kStopped);
}

}  // namespace tavrel::printing
