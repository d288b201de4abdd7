// The download center: the launcher's one window and all it does. On its
// activation it reads the command line, downloads and verifies the update,
// and by the mode replaces the program and starts it, runs the installer and
// then the program, or keeps a full archive for the user to install by hand;
// after a failure it offers to start the installed version. The window's
// buttons and close box come in as click_command1, click_command2 and close.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/command_line.h"
#include "launcher/download_center_view.h"
#include "launcher/downloader.h"
#include "launcher/manifest.h"
#include "launcher/settings.h"
#include "launcher/update_files.h"
#include "platform/forms/services.h"
#include "platform/shell/open_document.h"

namespace brenvox::gavrotti {

struct LauncherServices {
  Downloader& downloader;
  forms::ProgramStarter& starter;
  shell::DocumentOpener& opener;
  // Called when the view changed and must be shown before a long wait.
  std::function<void(const DownloadCenterView&)> repaint;
  // Runs a download or a wait for a process while the window stays painted;
  // when null, the work runs at once.
  std::function<void(const std::function<void()>&)> run_long = {};
};

class DownloadCenter {
 public:
  enum class State { not_activated, downloading, archive_ready, archive_unpack, failed, ended };

  DownloadCenter(LauncherServices services, LauncherSettings settings);

  // The window's first activation; later ones do nothing.
  void activate(std::string_view command_line);
  void click_command1();
  void click_command2();
  // The close box: ends without doing anything more.
  void close() { state_ = State::ended; }

  const DownloadCenterView& view() const { return view_; }
  State state() const { return state_; }
  bool ended() const { return state_ == State::ended; }
  // Why the last download, install or start failed; the window shows it.
  const std::string& failure_reason() const { return failure_reason_; }

 private:
  bool download_update();
  void install_program_file();
  void run_installer();
  void show_archive_ready();
  void show_failure();
  void uninstall_old_version();
  void open_archive();
  void record_installed_version();
  void start_program(bool after_failure);
  void repaint();
  void run_long(const std::function<void()>& work);

  std::string program_file() const;
  std::string downloaded_file() const;

  LauncherServices services_;
  LauncherSettings settings_;
  DownloadCenterView view_;
  State state_ = State::not_activated;
  std::string failure_reason_;

  LauncherCommandLine command_line_;
  const ProgramFiles* files_ = nullptr;
  std::string download_folder_;
  std::optional<PlannedDownload> planned_;
  std::optional<Manifest> manifest_;
  ManifestEntry downloaded_entry_;
};

}  // namespace brenvox::gavrotti
