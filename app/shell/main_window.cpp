// The main window's life cycle: saved position, toolbar states, the session
// panel, the company record and logos, the capacity list, and the end.
#include "app/shell/main_window.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/customers/customer_form.h"
#include "app/printing/arrears_notices.h"
#include "app/requests/request_mask.h"
#include "app/forms/master_data_form.h"
#include "app/shell/company_record_reader.h"
#include "app/shell/main_menu.h"
#include "app/shell/main_toolbar.h"
#include "app/shell/program_site.h"
#include "app/shell/shell_forms.h"
#include "platform/forms/application.h"

namespace tavrel::shell {

namespace {

using brenvox::forms::PictureBox;
using brenvox::forms::Rect;

// The settings keep a position as the text of a single-precision number.
std::string single_text(int twips) {
  // std::to_chars takes the shorter of plain and exponent notation, so 1000 is kept as "1000" but
  // 100000 as "1e+05"; twips_from_text reads both forms back.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, float(twips)).ptr;
  // std::to_chars writes no terminating zero, so the string is cut at the end pointer.
  return std::string(text, end);
}

// A value that is no number counts as missing.
int twips_from_text(const std::string& text, int fallback) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  // The whole text has to be a number: "" and "12x" give the fallback, while "1200.7" passes and
  // is cut to 1200 below.
  if (end == begin || *end != '\0') return fallback;
  return int(value);
}

}  // namespace

// The initializers depend on order. The DefinedForm base comes first because get<> looks the
// controls up in it, and results_ is declared ahead of Corvinde1, which is given a reference to
// it. Several handlers set here capture `this` or parts of `context`, so both have to live as long
// as those handlers can run.
MainWindow::MainWindow(brenvox::forms::Application& app, ShellContext& context, brenvox::corvinde::ClientApi& api)
    : DefinedForm(app, shell_form("main_window.form")),
      Corvinde1(app, api, results_),
      tbToolBar(get<brenvox::forms::Toolbar>("tbToolBar")),
      sbStatusBar(get<brenvox::forms::StatusBar>("sbStatusBar")),
      List1(get<brenvox::forms::ListBox>("List1")),
      context_(context),
      commands_(context),
      customer_services_{*this,
                         {context.site.data_folder, context.installation_folder,
                          context.site.installments_as_invoices_areas, context.site.reduced_notice_areas,
                          context.site.notice_signatures},
                         [&site = context.site](std::string_view typed) {
                           // The hash is read through the reference at each question, so a keyword
                           // changed in the context's site counts at once.
                           return keyword_matches(site.customer_deletion_keyword_hash, typed);
                         }} {
  customer_services_.arrears_notices = [this](const printing::ArrearsNoticeRun& run) {
    printing::PrepareArrearsNotices(this->app(), customer_services_.site, context_.state, run);
  };
  build_main_toolbar(tbToolBar, imlIcons_);
  // The bar reports an item's number, but the dispatcher works by key; item 2, for example,
  // arrives as "Salva".
  tbToolBar.on_button_click = [this](int number) { commands_.ButtonClick(tbToolBar.button(number).key); };
  for (const char* capacity : kCapacities) List1.add_item(capacity);
  List1.on_click = [this] { List1_Click(); };
  auto& status_area = get<PictureBox>("picStatusBar");
  // Only the width follows the picture box; the bar keeps its own left, top and height.
  status_area.on_resize = [this, &status_area] {
    const Rect bar = sbStatusBar.bounds();
    sbStatusBar.move({bar.left, bar.top, status_area.bounds().width, bar.height});
  };
  master_data::add_master_form_makers(context_.state, *this);
  customers::add_customer_form_makers(context_.state, customer_services_);
  requests::add_request_mask_maker(context_.state, customer_services_);
  // The menu has to exist before the loop at the end of this constructor, which looks up three of
  // its entries and wraps the handlers they were given.
  build_main_menu(*this, context_, commands_);
  // Closing the window that set the help line clears the panel and drops the pointer before it can
  // dangle; closing another window leaves the line alone.
  app.on_form_unloaded = [this](brenvox::forms::Form& gone) {
    if (&gone != help_line_owner_) return;
    help_line_owner_ = nullptr;
    sbStatusBar.set_panel(2, "");
  };
  // The menu's record keys F3, F4 and F5 act as the toolbar's buttons of
  // the same commands do: not at all where the active window disabled them.
  for (const auto& [item, key] : {std::pair{"mnuNuovo", "New"}, {"mnuRicerca", "Ricerca"}, {"mnuSalva", "Salva"}}) {
    brenvox::forms::MenuItem* entry = menu().find(item);
    // The capture moves the entry's former handler into `run` before the new one is assigned, so
    // the wrapper calls the old command and not itself. A number of 0 or less from find() ends the
    // test before button() is asked for it.
    entry->on_click = [this, button = key, run = std::move(entry->on_click)] {
      const int number = tbToolBar.find(button);
      if (number > 0 && tbToolBar.button(number).enabled && tbToolBar.button(number).visible) run();
    };
  }
}

void MainWindow::change_button(int item, const std::function<void(brenvox::forms::ToolButton&)>& change) {
  // Items count from 1, so with the table's 36 items both 0 and 37 are ignored.
  if (item < 1 || item > tbToolBar.count()) return;
  change(tbToolBar.button(item));
  tbToolBar.refresh();
}

void MainWindow::set_button_enabled(int item, bool on) {
  change_button(item, [on](brenvox::forms::ToolButton& button) { button.enabled = on; });
}

void MainWindow::set_button_visible(int item, bool on) {
  change_button(item, [on](brenvox::forms::ToolButton& button) { button.visible = on; });
}

void MainWindow::set_button_tooltip(int item, std::string text) {
  // Capturing the text by reference and moving from it works because change_button calls the
  // function at most once, and before it returns.
  change_button(item, [&text](brenvox::forms::ToolButton& button) { button.tooltip = std::move(text); });
}

void MainWindow::set_button_image(int item, int image) {
  change_button(item, [image](brenvox::forms::ToolButton& button) { button.image = image; });
}

void MainWindow::set_help_line(std::string text) {
  // The owner is whichever form has the keyboard at this moment; the on_form_unloaded handler
  // later compares closing forms with it.
  help_line_owner_ = app().keyboard_form();
  sbStatusBar.set_panel(2, std::move(text));
}

void MainWindow::on_load() {
  brenvox::forms::Settings& settings = *app().services().settings;
  // Left, top, width, height: kPositionKeys, kDefaultPosition and the array in on_unload share
  // this order and have to change together.
  int position[4];
  for (int i = 0; i < 4; ++i) {
    const std::string fallback = std::to_string(kDefaultPosition[i]);
    // The default serves twice, as text for a missing setting and as a number for an unreadable
    // one. Each value falls back alone: a bad MainWidth becomes 6500 while the saved left, top and
    // height still hold.
    position[i] = twips_from_text(settings.get(app().title(), kSettingsSection, kPositionKeys[i], fallback),
                                  kDefaultPosition[i]);
  }
  move({position[0], position[1], position[2], position[3]});
  for (int item = 1; item <= tbToolBar.count(); ++item) {
    // The items are changed directly and not through set_button_enabled, which would refresh the
    // bar once per item; one refresh follows the loop.
    if (disabled_at_load(item)) tbToolBar.button(item).enabled = false;
  }
  tbToolBar.refresh();
}

// Every activation until the customer form is opened shows the session and
// reads the company record and the logos again.
void MainWindow::on_activate() {
  records::ModuleState& state = context_.state;
  // A sort string that is no longer empty is the sign that the customer form has been opened; from
  // then on activation leaves the record state and the list's choice untouched.
  if (!state.CustomerSortString.empty()) return;
  sbStatusBar.set_panel(1, Corvinde1.User + "  " + Corvinde1.Database);
  read_company_record(Corvinde1, state.CompanyRecord);
  write_company_logos(Corvinde1, context_.site);
  // RecordCommands refuses Ricerca, Salva and Duplica while RecordMode is below this value.
  state.RecordMode = records::record_mode::kLoaded;
  // The index counts from 0, so this selects "50".
  List1.set_list_index(1);
}

void MainWindow::on_unload(bool&) {
  // The bounds of a minimized window are not its working position, so the values saved earlier are
  // kept.
  if (window_state() != brenvox::forms::WindowState::minimized) {
    const Rect at = bounds();
    const int position[4] = {at.left, at.top, at.width, at.height};
    brenvox::forms::Settings& settings = *app().services().settings;
    for (int i = 0; i < 4; ++i) {
      settings.save(app().title(), kSettingsSection, kPositionKeys[i], single_text(position[i]));
    }
  }
  // The handler captures this window, so it is removed before the session and the program end;
  // forms unloaded afterwards no longer reach the status bar.
  app().on_form_unloaded = nullptr;
  Corvinde1.Disconnessione();
  app().end();
}

// A new capacity drops the rows of the last search.
void MainWindow::List1_Click() {
  const int item = List1.list_index();
  // A negative index means that no row is selected, and the capacity stays as it is.
  if (item < 0) return;
  context_.state.ResultRows.dimension(std::atoi(List1.list(item).c_str()));
}

}  // namespace tavrel::shell
