// The shell's commands on the recording double of the client API: the
// headless program of the record-form engine's tests with a shell context
// over a temporary site, the record commands and the main menu built on
// its main window. Windows become available by registering a maker made
// from a definition text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/records_fixture.h"
#include "app/shell/main_menu.h"
#include "app/shell/record_commands.h"
#include "app/shell/shell_context.h"

namespace tavrel::shell::testing {

// The site settings' hash of a bulk-billing keyword.
std::string hashed_keyword(std::string_view keyword);

// A data folder of its own, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-commands-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A definition text with the form's name changed: another window of the same layout.
inline std::string renamed(std::string_view definition, std::string_view name) {
  std::string text(definition);
  const std::size_t start = text.find(' ') + 1;
  text.replace(start, text.find(' ', start) - start, name);
  return text;
}

// A message box the test expects: its text, the answer given and, when
// given, the buttons it must offer.
inline brenvox::forms::ExpectedBox box(std::string text, brenvox::MsgAnswer answer = brenvox::MsgAnswer::ok,
                                       std::optional<brenvox::MsgButtons> buttons = std::nullopt) {
  brenvox::forms::ExpectedBox expected;
  expected.text = std::move(text);
  expected.answer = answer;
  expected.buttons = buttons;
  return expected;
}

inline ProgramSite site_in(const std::string& data_folder) {
  ProgramSite site;
  site.data_folder = data_folder;
  site.release_notes_address = "https://note.example";
  site.bulk_keyword_hash = hashed_keyword("k3y7x2m9q4w1");
  return site;
}

// A data form that counts its own Print and Cut.
class CountingForm : public records::DataForm {
 public:
  using DataForm::DataForm;
  void SubPrint() override { ++prints; }
  void SubCut() override { ++cuts; }
  int prints = 0, cuts = 0;
};

class CommandsTest : public records::testing::RecordsTest {
 protected:
  CommandsTest() {
    main_window->set_caption("Tavrel - gestione utenze");
    build_main_menu(*main_window, context, commands);
  }

  // Makes `name` a window the menu can open, laid out as `definition`.
  void add_window(std::string_view name, std::string_view definition = records::testing::kStreetsForm) {
    const std::string text = renamed(definition, name);
    state.data_form_makers[std::string(name)] = [this, text](brenvox::forms::Application&, records::ModuleState&) {
      definitions.push_back(std::make_unique<brenvox::forms::FormDefinition>(brenvox::forms::FormDefinition::parse(
          text, "test.form", records::data_form_kinds(state.field_state))));
      auto form = app.create<CountingForm>(*definitions.back(), state);
      made.push_back(form.get());
      return form;
    };
  }
  void choose(const std::vector<std::string>& captions) { driver.click_menu(*main_window, captions); }
  // The last window a maker made.
  CountingForm& last_made() const { return *made.back(); }

  TemporaryFolder folder;
  ShellContext context{.app = app,
                       .state = state,
                       .site = site_in(folder.path()),
                       .installation_folder = "/opt/tavrel/bin",
                       .arguments = {},
                       .version = {3, 6, 12},
                       .help_file = "",
                       .run_main = [this] { ++main_runs; }};
  RecordCommands commands{context};
  std::vector<CountingForm*> made;
  int main_runs = 0;
};

}  // namespace tavrel::shell::testing
