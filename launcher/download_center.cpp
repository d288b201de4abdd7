// The download center's steps, from activation to the end of the launcher.
#include "launcher/download_center.h"

#include <cstdio>

#include "launcher/download_center_texts.h"
#include "launcher/installation.h"
#include "launcher/pending_file.h"
#include "launcher/verified_download.h"

namespace brenvox::gavrotti {
namespace {

// The argument that lets the program skip its version check at login.
constexpr const char* kAfterFailedUpdate = "1";
constexpr const char* kUninstallLogOption = "-n";
constexpr int kSuccessStatus = 0;

}  // namespace

// Fills in the fixed texts only; which of them shows depends on the visible flags. label2 is
// replaced later, once the old version is uninstalled.
DownloadCenter::DownloadCenter(LauncherServices services, LauncherSettings settings)
    : services_(std::move(services)), settings_(std::move(settings)) {
  view_.caption = texts::kCaption;
  view_.label1 = texts::kDownloading;
  view_.label2 = texts::kArchiveReady;
  view_.label3 = texts::kDownloadFailed;
}

// Takes the launcher from the command line to a finished update, a failure or the archive's first
// button, in one synchronous call. files_, command_line_ and download_folder_ are set before any
// step that builds a path from them.
void DownloadCenter::activate(std::string_view command_line) {
  if (state_ != State::not_activated) return;
  auto line = parse_command_line(command_line);
  if (!line) {
    // Without a folder there is no program to update or to start.
    failure_reason_ = "la riga di comando non indica programma e cartella";
    state_ = State::ended;
    return;
  }
  command_line_ = *line;
  files_ = &files_for(command_line_.program_name);
  download_folder_ = command_line_.install_folder + "/" + kDownloadFolderName;

  state_ = State::downloading;
  view_.picture1_visible = files_->is_main_program;
  view_.picture3_visible = !files_->is_main_program;
  if (auto refusal = install_folder_refusal(command_line_.install_folder)) {
    // Nothing is written there, and no program is started from there.
    failure_reason_ = *refusal;
    show_failure();
    // Must come after show_failure, which makes this button visible.
    view_.command1.visible = false;
    return;
  }
  repaint();

  bool downloaded = false;
  // The work writes to a local by reference and the result is read on the next line, so run_long
  // has to return only when the work is done.
  run_long([&] { downloaded = download_update(); });
  if (!downloaded) {
    show_failure();
    return;
  }
  switch (command_line_.download_mode) {
    case kNewProgramFile:
      install_program_file();
      break;
    case kInstaller:
      run_installer();
      break;
    // A mode for which download_for plans nothing has already failed in download_update, so a
    // downloaded file exists here.
    default:
      show_archive_ready();
      break;
  }
}

// Each check comes before the step that relies on it: the folder, the plan and the key first, then
// the manifest, whose entry says what the file must match, and the file itself last. False leads
// to show_failure, which shows failure_reason_.
bool DownloadCenter::download_update() {
  if (!prepare_folder(download_folder_, &failure_reason_)) return false;
  planned_ = download_for(*files_, command_line_.download_mode);
  if (!planned_) {
    failure_reason_ = "il modo " + std::to_string(command_line_.download_mode) + " non scarica nulla";
    return false;
  }
  if (!settings_.public_key) {
    failure_reason_ = "manca la chiave pubblica del sito di download";
    return false;
  }
  manifest_ = download_manifest(services_.downloader, settings_.site + files_->manifest_path,
                                *settings_.public_key, &failure_reason_);
  if (!manifest_) return false;
  const ManifestEntry* entry = manifest_->find(planned_->manifest_name);
  if (!entry) {
    failure_reason_ = "l'elenco del sito non comprende " + planned_->manifest_name;
    return false;
  }
  std::optional<Version> installed;
  if (!read_installed_version(program_file(), &installed, &failure_reason_)) return false;
  // A good signature does not tell an old manifest from a current one, so the versions are
  // compared too. An equal version passes and is downloaded again; with no installed version known
  // there is nothing to compare.
  if (installed && manifest_->version < *installed) {
    failure_reason_ = "il sito offre la versione " + manifest_->version.to_string() +
                      ", pi\xF9 vecchia di quella installata " + installed->to_string();
    return false;
  }
  // Kept in a member because install_program_file needs the same entry again when it replaces the
  // program.
  downloaded_entry_ = *entry;
  // The installer is the only download started straight from the download folder, so it alone gets
  // the program mode.
  unsigned mode = command_line_.download_mode == kInstaller ? kPrivateProgramMode : kPrivateDataMode;
  return download_verified_file(services_.downloader, settings_.site + planned_->site_path,
                                downloaded_file(), downloaded_entry_, mode, &failure_reason_);
}

void DownloadCenter::install_program_file() {
  if (!replace_program_file(downloaded_file(), program_file(), downloaded_entry_,
                            &failure_reason_)) {
    show_failure();
    return;
  }
  // Recorded only once the new file is in place; recorded earlier, a failed replacement would
  // leave the new version noted beside the old program.
  record_installed_version();
  start_program(false);
}

void DownloadCenter::run_installer() {
  forms::StartOutcome outcome;
  // The last field, true, asks to wait for the installer's end, without which there would be no
  // exit status to test below. start_program passes false and does not wait.
  run_long([&] { outcome = services_.starter.start({{downloaded_file()}, forms::WindowMode::normal, true}); });
  if (!outcome) {
    failure_reason_ = "non si \xE8 potuto avviare e attendere il programma di installazione";
    state_ = State::ended;
    return;
  }
  // An installer that failed leaves the old version; the next start retries.
  if (outcome.exit_status == kSuccessStatus) record_installed_version();
  start_program(false);
}

void DownloadCenter::show_archive_ready() {
  state_ = State::archive_ready;
  view_.label1_visible = false;
  view_.label2_visible = true;
  // The braces fill caption, visible and enabled, in that order.
  view_.command1 = {texts::kUninstallButton + command_line_.program_name, true, true};
}

void DownloadCenter::show_failure() {
  state_ = State::failed;
  view_.label1_visible = false;
  view_.label2_visible = false;
  view_.label3_visible = true;
  view_.reason = texts::kReasonBefore + failure_reason_;
  view_.command1 = {texts::kContinueButton + command_line_.program_name, true, true};
}

// One button serves two states. In the others a click does nothing, so a late one after the end
// cannot start the program twice.
void DownloadCenter::click_command1() {
  if (state_ == State::failed) {
    start_program(true);
  } else if (state_ == State::archive_ready) {
    uninstall_old_version();
  }
}

void DownloadCenter::click_command2() {
  if (state_ == State::archive_unpack) open_archive();
}

void DownloadCenter::uninstall_old_version() {
  forms::StartOutcome outcome;
  run_long([&] {
    outcome = services_.starter.start({{settings_.uninstaller, kUninstallLogOption, settings_.uninstall_log},
                                       forms::WindowMode::minimized, true});
  });
  // The state stays archive_ready, so another click tries the uninstaller again.
  if (!outcome) {
    failure_reason_ = "non si \xE8 potuto avviare e attendere il programma di disinstallazione";
    return;
  }
  // Unlike run_installer, this goes on whatever exit status the uninstaller gave; only a failed
  // start or wait holds it back.
  state_ = State::archive_unpack;
  // label2 is already visible, so only its text changes; a program named abcdef reads as
  // "abcdef.zip" in it.
  view_.label2 = texts::kUnpackBefore + command_line_.program_name + texts::kUnpackAfter;
  view_.command1.visible = false;
  view_.command2 = {texts::kUnpackButton + command_line_.program_name, true, true};
}

// The launcher ends here while the user installs by hand, so the version is recorded at the
// opening, not after the installation.
void DownloadCenter::open_archive() {
  services_.opener.open_document(downloaded_file());
  record_installed_version();
  state_ = State::ended;
}

// Needs manifest_ to hold a value, as it does after a successful download_update. A failure goes
// to stderr through a local reason, leaving failure_reason_ as it was and the update going on.
void DownloadCenter::record_installed_version() {
  std::string reason;
  if (!write_installed_version(program_file(), manifest_->version, &reason))
    std::fprintf(stderr, "gavrotti: %s\n", reason.c_str());
}

// Ends the launcher whether or not the program started; a failed start is left in failure_reason_
// for the caller to read.
void DownloadCenter::start_program(bool after_failure) {
  std::vector<std::string> arguments = {program_file()};
  if (after_failure) arguments.push_back(kAfterFailedUpdate);
  if (!services_.starter.start({arguments, forms::WindowMode::normal, false}))
    failure_reason_ = "non si \xE8 potuto avviare il programma " + program_file();
  state_ = State::ended;
}

void DownloadCenter::repaint() {
  if (services_.repaint) services_.repaint(view_);
}

void DownloadCenter::run_long(const std::function<void()>& work) {
  if (services_.run_long) {
    services_.run_long(work);
  } else {
    work();
  }
}

// Valid only after activate has set files_, which is null until then.
std::string DownloadCenter::program_file() const {
  return command_line_.install_folder + "/" + files_->program_name;
}

// Valid only once download_update has filled planned_; an empty one must not be dereferenced.
std::string DownloadCenter::downloaded_file() const {
  return download_folder_ + "/" + planned_->local_name;
}

}  // namespace brenvox::gavrotti
