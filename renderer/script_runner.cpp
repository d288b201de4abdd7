/*
 * Carries out a print script on one PDF document: run_script reads the file and passes it line by
 * line to run_line, which picks the drawing call by the two-letter command. FT leads back into
 * run_script, so an included script draws into the same document and goes on with the same page
 * counter. Missing fields count as 0 or empty text, and unknown commands are skipped.
 */
#include "renderer/script_runner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/os/regular_file.h"
#include "platform/pdf/text_box.h"
#include "renderer/script_line.h"
#include "renderer/script_path.h"

namespace brenvox::stampa {
namespace {

constexpr const char* kFooter = "Stampato da: Tavrel";

// Page numbers are truncated towards zero; out-of-range ones match no page.
int page_number(float value) {
  // Converting a float outside int's range is undefined, hence the bound first; 2.9 gives 2.
  return std::fabs(value) < 1e9f ? static_cast<int>(value) : 0;
}

bool is(std::string_view command, const char* name) { return command == name; }

}  // namespace

void ScriptRunner::run_script(std::string_view path_text) {
  auto path = script_path(path_text);
  if (!path) {
    messages_("script name too long, skipped");
    return;
  }
  auto file = os::read_regular_file(*path);
  if (!file) return;
  const std::pair<std::uint64_t, std::uint64_t> id{file->device, file->inode};
  // Device and inode catch a running script under another spelling or link. Finished scripts have
  // left the list, so including one twice in a row works.
  if (std::find(running_.begin(), running_.end(), id) != running_.end()) {
    messages_("script " + *path + " includes itself, include skipped");
    return;
  }
  running_.push_back(id);
  LineReader lines(file->bytes);
  std::string_view line;
  while (lines.next(line)) run_line(line);
  running_.pop_back();
}

void ScriptRunner::new_page() {
  if (page_counter_ < INT_MAX) ++page_counter_;
  if (!doc_.begin_page(page_counter_)) return;
  doc_.begin_text();
  doc_.set_font("Times-Roman", 6);
  doc_.set_fill_gray(0.3f);
  doc_.write_text(10, 210, 90, kFooter);
  // Back to black, so the script's own drawing does not start in the footer's gray.
  doc_.set_fill_gray(0);
  doc_.end_text();
}

void ScriptRunner::run_line(std::string_view text) {
  const ScriptLine line = split_line(text);
  const std::string_view cmd = line.command;
  auto num = [&line](size_t i) { return number_field(line.field(i)); };
  if (is(cmd, "FF")) {
    new_page();
  } else if (is(cmd, "PI")) {
    if (auto path = script_path(line.field(0)))
      doc_.draw_jpeg(*path, num(1), num(2), num(3), num(4), num(5), num(6), num(7));
  } else if (is(cmd, "BT")) {
    doc_.begin_text();
  } else if (is(cmd, "ET")) {
    doc_.end_text();
  } else if (is(cmd, "PT")) {
    // The text is the third field but the last argument: "PT10|20|Hi|90" calls write_text(10, 20,
    // 90, "Hi").
    doc_.write_text(num(0), num(1), num(3), line.field(2));
  } else if (is(cmd, "SF")) {
    doc_.set_font(std::string(line.field(0)), num(1));
  } else if (is(cmd, "DB")) {
    // Without a positive height the box becomes a horizontal line: "DB10|20|100|0" runs from (10,
    // 20) to (110, 20).
    if (num(3) > 0) {
      doc_.rectangle(num(0), num(1), num(2), num(3), num(4));
    } else {
      doc_.move_to(num(0), num(1));
      doc_.line_to(num(0) + num(2), num(1));
    }
  } else if (is(cmd, "TB")) {
    // A box line without its text field draws nothing.
    if (line.fields.size() < 7) return;
    const float size = doc_.font_size();
    pdf::write_text_box(doc_, num(0), num(1), num(2), num(3), num(4), 1.5f * size,
                        pdf::box_alignment(integer_field(line.field(5))), line.field(6));
  } else if (is(cmd, "RB")) {
    doc_.set_fill_gray(num(0));
  } else if (is(cmd, "SK")) {
    doc_.stroke();
  } else if (is(cmd, "FK")) {
    doc_.fill_stroke();
  } else if (is(cmd, "PP")) {
    doc_.switch_page(page_number(num(0)));
  } else if (is(cmd, "FT")) {
    run_script(line.field(0));
  }
}

}  // namespace brenvox::stampa
