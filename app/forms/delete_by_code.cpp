// Delete by code (see delete_by_code.h).
#include "app/forms/delete_by_code.h"

#include <algorithm>
#include <string>

#include "app/records/checked_statement.h"
#include "platform/forms/application.h"

namespace tavrel::forms {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool plain_number(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool delete_by_code(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                    const DeleteByCode& rule, std::string_view shown_code, std::string_view key) {
  const std::string_view code = trimmed(key);
  if (!plain_number(code)) return false;

  brenvox::MessageBoxRequest question;
  question.text = std::string(rule.prompt) + std::string(shown_code) + " ?";
  question.title = app.title();
  question.buttons = brenvox::MsgButtons::ok_cancel;
  question.default_button = 1;
  if (app.boxes().show(question) != brenvox::MsgAnswer::ok) return false;

  return records::run_checked(control, std::string(rule.statement) + std::string(code) + ";");
}

}  // namespace tavrel::forms
