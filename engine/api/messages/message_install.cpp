/*
 * Puts the message texts into the environment store and sees to it that a scripts folder exists.
 * install_message_table holds the store around both steps, and its answer comes from the hold and
 * the release alone.
 */
#include "engine/api/messages/message_install.h"

#include <string>

#include "engine/api/base/files.h"
#include "engine/api/envstore/env_store.h"
#include "engine/api/messages/message_table.h"

namespace brenvox {

namespace {
constexpr std::int16_t kScriptsDirItem = 155;
constexpr std::size_t kDirItemBytes = 261;
constexpr std::size_t kPathBuffer = 1024;
constexpr const char* kScriptsCandidates[] = {
    "QUORVANT-SETUP/SCRIPTS", "DATABASE/SETUP/SCRIPTS", "SETUP/SCRIPTS", "Halvern/SCRIPTS",
    "DAL Scripts", "vardune"};

ErrorWord folder_error(SysError err) { return make_error_word(kScriptsFolderError, err); }

SysError make_folder(const std::string& path) {
  SysError err = os_make_dir(path.c_str());
  return err == 183 ? 0 : err;
}
}  // namespace

void register_messages() {
  env_put_number(kMessageVersionItem, kMessageTableVersion);
  auto table = message_table();
  // A failed write ends its own run only; the second run is tried even when the first one stopped
  // early.
  auto write_run = [](std::span<const MessageText> run) {
    for (const MessageText& m : run)
      if (env_put_text(m.code, m.text) != 0) return;
  };
  write_run(table.first(kMessageFirstRun));
  write_run(table.subspan(kMessageFirstRun));
}

// A folder named by the environment item wins, then any candidate already in the system directory.
// New folders are made only when neither exists.
ErrorWord create_scripts_folder() {
  char item[kDirItemBytes];
  if (env_get_text(kScriptsDirItem, item, sizeof item) == 0 && item[0] && os_file_attributes(item))
    return 0;
  char system[kPathBuffer];
  if (SysError err = os_windows_dir(system, sizeof system)) return folder_error(err);
  const std::string root = std::string(system) + "/";
  for (const char* candidate : kScriptsCandidates)
    if (os_file_attributes((root + candidate).c_str())) return 0;
  std::string setup = root + "QUORVANT-SETUP";
  // The parent must come first, as SCRIPTS is made inside it.
  if (SysError err = make_folder(setup)) return folder_error(err);
  if (SysError err = make_folder(setup + "/SCRIPTS")) return folder_error(err);
  return 0;
}

ErrorWord install_message_table() {
  if (ErrorWord err = env_hold()) return err;
  register_messages();
  create_scripts_folder();
  return env_release();
}

}  // namespace brenvox
