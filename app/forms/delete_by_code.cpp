// Delete by code (see delete_by_code.h).
#include "app/forms/delete_by_code.h"

#include <algorithm>
#include <string>

#include "app/records/checked_statement.h"
#include "platform/forms/application.h"

namespace tavrel::master_data {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Empty text needs its own test because all_of is true on an empty range; a sign, a decimal point
// or an inner space fails too, so "-5" and "1 2" are refused.
bool plain_number(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// "delete table where table.column = key;" for a link "table.column=#nn ".
std::string detail_delete(std::string_view link, std::string_view key) {
  // With key 12 the link "rate.codice=#0 " gives "delete rate where rate.codice = 12;": the table
  // is the text before the dot, the column all that stands before the equals sign.
  const std::string_view column = trimmed(link.substr(0, link.find('=')));
  return "delete " + std::string(link.substr(0, link.find('.'))) + " where " + std::string(column) + " = " +
         std::string(key) + ";";
}

}  // namespace

bool delete_by_code(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                    const DeleteByCode& rule, std::string_view shown_record, std::string_view key,
                    const std::vector<std::string>& detail_links) {
  const std::string_view code = trimmed(key);
  if (!plain_number(code)) return false;

  brenvox::MessageBoxRequest question;
  question.text = std::string(rule.prompt) + std::string(shown_record) + " ?";
  question.title = app.title();
  question.buttons = brenvox::MsgButtons::ok_cancel;
  question.default_button = 1;
  if (app.boxes().show(question) != brenvox::MsgAnswer::ok) return false;

  std::vector<std::string> deletes;
  for (const std::string& link : detail_links) {
    // detail_delete cuts the link at both signs; without one of them find gives npos and the whole
    // link would land in the statement, so such a link is skipped.
    if (link.find('.') != std::string::npos && link.find('=') != std::string::npos)
      deletes.push_back(detail_delete(link, code));
  }
  // rule.statement has to end where the key value belongs, as only the digits and a semicolon
  // follow it.
  deletes.push_back(std::string(rule.statement) + std::string(code) + ";");
  return records::run_checked_together(control, deletes);
}

}  // namespace tavrel::master_data
