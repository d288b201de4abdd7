// The shell's context in a test: the application, the module state and the
// site the test gives, the rest as a start without arguments leaves it; and
// the program's site over a demonstration site, whose operator changed the
// password recently enough for the company's rules.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "app/admin/dal_session.h"
#include "app/admin/site_settings.h"
#include "app/testing/demo_site.h"
#include "app/shell/shell_context.h"

namespace tavrel::shell::testing {

inline ShellContext test_context(brenvox::forms::Application& app, records::ModuleState& state, ProgramSite site) {
  return ShellContext{app, state, std::move(site), {}, {}, program_version(), {}, {}};
}

// The site's folder, the in-process host and the update-check account; the
// operators' last password change becomes 01/12/2026, inside the demo
// company's 180 days of the tests' clock. Throws when the site cannot be read.
inline ProgramSite demo_program_site(const records::testing::DemoSite& demo) {
  std::string error;
  auto settings = admin::read_site_settings(demo.data_folder(), &error);
  auto account = admin::read_admin_account(demo.data_folder(), &error);
  if (!settings || !account) throw std::runtime_error(error);
  admin::DalSession session;
  if (!session.open(account->user, account->password, &error) ||
      !session.run("open database Utenti;\nupdate utenti set pwultvar='01122026';\nclose database Utenti;", &error)) {
    throw std::runtime_error(error);
  }
  ProgramSite site;
  site.data_folder = demo.data_folder();
  site.database_host = records::testing::DemoSite::kHost;
  site.update_check_user = settings->update_check_user;
  site.update_check_password = settings->update_check_password;
  return site;
}

}  // namespace tavrel::shell::testing
