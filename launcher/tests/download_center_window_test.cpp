// The download center window driven headless as a person drives it: the
// site on 127.0.0.1 answers the real downloads, the person reads the labels
// and presses the buttons or the close box, and the program starts and the
// documents opened are read from the platform's recording services.
#include "launcher/window/download_center_form.h"

#include <gtest/gtest.h>

#include "launcher/curl_downloader.h"
#include "launcher/download_center_texts.h"
#include "launcher/tests/support/launcher_fixture.h"
#include "platform/forms/headless/driver.h"

namespace brenvox::gavrotti::testing {
namespace {

using forms::ProgramStart;
using forms::WindowMode;

// The real download service, noting before each download which messages
// the window shows while it blocks.
class WatchedDownloader : public Downloader {
 public:
  // Keeps a reference to the test's pointer and not a copy of it. The window needs the downloader
  // to be created, so the pointer is still empty here and is filled in before the first fetch.
  WatchedDownloader(const TransferLimits& limits, const std::shared_ptr<DownloadCenterForm>& window)
      : real_(limits), window_(window) {}
  bool fetch(const std::string& url, DownloadSink& sink, std::string* reason) override {
    std::vector<std::string> shown;
    for (const forms::Label* label : {&window_->label1, &window_->label2, &window_->label3})
      if (label->visible()) shown.push_back(label->caption());
    // Noted before the real transfer starts, so the entry shows what the person sees during the
    // wait and not what a finished download changed.
    shown_while_fetching.push_back(shown);
    return real_.fetch(url, sink, reason);
  }
  std::vector<std::vector<std::string>> shown_while_fetching;

 private:
  CurlDownloader real_;
  const std::shared_ptr<DownloadCenterForm>& window_;
};

class DownloadCenterWindowTest : public LauncherFixture {
 protected:
  void SetUp() override {
    // Has to come first, since the driver below already uses the fixture's root folder.
    LauncherFixture::SetUp();
    driver_ = std::make_unique<forms::HeadlessDriver>(forms::local_time(2026, 12, 14, 10),
                                                      (root_ / "prints").string());
    app_ = std::make_unique<forms::Application>(driver_->services(), "Gavrotti");
    driver_->attach(*app_);
  }

  // Shows the window modally on "MODE NAME FOLDER"; what the person does
  // while it is open runs in `person`.
  void launch(const std::string& mode_and_name,
              std::function<void(DownloadCenterForm&)> person) {
    // The downloader comes before the window, which takes a reference to it, and the handler is
    // set before show_modal(), which does not return until the window is gone.
    downloader_ = std::make_unique<WatchedDownloader>(settings().limits, window_);
    window_ = app_->create<DownloadCenterForm>(*downloader_, settings(),
                                               mode_and_name + install_.string());
    driver_->on_modal("frmLogin", [person = std::move(person)](forms::Form& form) {
      // The cast holds because the handler is registered under this window's name and the tests
      // show no other form.
      person(static_cast<DownloadCenterForm&>(form));
    });
    app_->show_modal(*window_);
  }

  std::vector<ProgramStart>& started() { return driver_->starter.started; }

  // Members are destroyed from the last to the first: the window, the downloader it uses, the
  // application, and then the driver whose services the application runs on.
  std::unique_ptr<forms::HeadlessDriver> driver_;
  std::unique_ptr<forms::Application> app_;
  std::unique_ptr<WatchedDownloader> downloader_;
  // Kept after it is unloaded, for the test to read.
  std::shared_ptr<DownloadCenterForm> window_;
};

TEST_F(DownloadCenterWindowTest, FailedDownloadOffersToStartTheInstalledProgramWithOne) {
  // The site has nothing: the manifest answers 404.
  launch("0tavrel", [&](DownloadCenterForm& window) {
    EXPECT_EQ(window.caption(), "Controllo Accesso Tavrel - Download center");
    EXPECT_TRUE(window.picture1.visible());
    EXPECT_TRUE(window.picture2.visible());
    EXPECT_FALSE(window.picture3.visible());
    EXPECT_FALSE(window.label1.visible());
    EXPECT_FALSE(window.label2.visible());
    EXPECT_TRUE(window.label3.visible());
    EXPECT_EQ(window.label3.caption(), texts::kDownloadFailed);
    // The specific reason, in the window's language, under the message.
    EXPECT_TRUE(window.reason.visible());
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // caption begins with the reason and the site's address.
    EXPECT_EQ(window.reason.caption().rfind("Motivo: " + settings().site, 0), 0u) << window.reason.caption();
    EXPECT_TRUE(window.reason.caption().ends_with(": il sito risponde con l'errore HTTP 404"))
        << window.reason.caption();
    EXPECT_TRUE(window.command1.visible() && window.command1.enabled());
    EXPECT_EQ(window.command1.caption(), "Continua ed avvia la versione corrente di tavrel");
    EXPECT_FALSE(window.command2.visible());
    // The program must wait for the click, so an early start fails here and not in the count after
    // the window has closed.
    EXPECT_TRUE(started().empty());

    driver_->click(window.command1);
  });

  ASSERT_EQ(started().size(), 1u);
  // The first argument is the program's own path and the second is the "1" that marks a start
  // after a failed download.
  EXPECT_EQ(started()[0].arguments, (std::vector<std::string>{(install_ / "tavrel").string(), "1"}));
  EXPECT_EQ(started()[0].mode, WindowMode::normal);
  // The launcher ends after this start, so it must not wait for the program.
  EXPECT_FALSE(started()[0].wait);
  EXPECT_TRUE(app_->ended());
}

TEST_F(DownloadCenterWindowTest, NewProgramIsStartedWhileTheDownloadingMessageWasShown) {
  publish("5.2.1", {{"Tavrel.exe", stub_script("new-tavrel")}});

  // The person does nothing: a successful update starts the program and ends the launcher without
  // a click.
  launch("0tavrel", [](DownloadCenterForm&) {});

  // The manifest, then the program file, each with the downloading message up.
  const std::vector<std::string> downloading = {texts::kDownloading};
  // Comparing the whole list proves that there were exactly two downloads and that no other
  // message was visible during either.
  EXPECT_EQ(downloader_->shown_while_fetching,
            (std::vector<std::vector<std::string>>{downloading, downloading}));
  ASSERT_EQ(started().size(), 1u);
  EXPECT_EQ(started()[0].arguments, std::vector<std::string>{(install_ / "tavrel").string()});
  EXPECT_FALSE(started()[0].wait);
  EXPECT_TRUE(app_->ended());
}

TEST_F(DownloadCenterWindowTest, FullArchiveIsUninstalledThenOpenedByItsTwoButtons) {
  publish("6.0.0", {{"Tavrel.zip", "PK\x03\x04 archive bytes"}});

  launch("2tavrel", [&](DownloadCenterForm& window) {
    EXPECT_TRUE(window.label2.visible());
    EXPECT_FALSE(window.label1.visible() || window.label3.visible());
    EXPECT_EQ(window.label2.caption(), texts::kArchiveReady);
    EXPECT_EQ(window.command1.caption(), "Avvia la disinstallazione di tavrel");
    EXPECT_FALSE(window.command2.visible());

    driver_->click(window.command1);
    // Later lines read the first entry, so the test has to stop here if the list is empty.
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].arguments,
              (std::vector<std::string>{(install_ / "st6unst").string(), "-n",
                                        (install_ / "ST6UNST.LOG").string()}));
    // The uninstaller runs minimized and is waited for, so the unpacking button cannot appear
    // while it is still at work.
    EXPECT_EQ(started()[0].mode, WindowMode::minimized);
    EXPECT_TRUE(started()[0].wait);
    EXPECT_EQ(window.label2.caption().rfind(
                  "Cliccando sul sottostante pulsante verr\xE0 avviato lo scompattamento di "
                  "tavrel.zip.", 0),
              0u);
    EXPECT_FALSE(window.command1.visible());
    EXPECT_TRUE(window.command2.visible() && window.command2.enabled());
    EXPECT_EQ(window.command2.caption(), "Avvia lo scompattamento di tavrel");
    EXPECT_TRUE(driver_->opener.requests().empty());

    driver_->click(window.command2);
  });

  EXPECT_EQ(driver_->opener.requests(),
            std::vector<std::string>{(downloads_ / "tavrel.zip").string()});
  // The one entry is the uninstaller; opening the archive goes through the opener and is not
  // counted as a start.
  EXPECT_EQ(started().size(), 1u);  // no program was started
  EXPECT_TRUE(app_->ended());
}

TEST_F(DownloadCenterWindowTest, RefusedFolderShowsWhyAndStartsNothing) {
  downloader_ = std::make_unique<WatchedDownloader>(settings().limits, window_);
  // Built by hand because launch() passes the folder unchanged, while this test needs a path that
  // climbs with "..".
  window_ = app_->create<DownloadCenterForm>(*downloader_, settings(), "0tavrel" + install_.string() + "/../install");
  driver_->on_modal("frmLogin", [&](forms::Form&) {
    EXPECT_TRUE(window_->label3.visible());
    EXPECT_EQ(window_->reason.caption(), "Motivo: la cartella di installazione \"" + install_.string() +
                                             "/../install\" non \xE8 un percorso normalizzato: risale con \"..\"");
    // With a refused folder there is no program the launcher may start, so no button is offered
    // and the close box is the way out.
    EXPECT_FALSE(window_->command1.visible());
    driver_->close(*window_);
  });
  app_->show_modal(*window_);

  EXPECT_TRUE(downloader_->shown_while_fetching.empty()) << "nothing is fetched for a refused folder";
  EXPECT_FALSE(fs::exists(downloads_));
  EXPECT_TRUE(started().empty());
}

// The lines a label's caption wraps into at the window's text metrics.
int wrapped_lines(const forms::Label& label, const forms::TextMetrics& metrics) {
  // The bounds are in twips and the text metrics in pixels, so the width is converted before the
  // two are compared.
  const int width = forms::twips_to_pixels(label.bounds().width);
  int lines = 1;
  std::string line;
  std::string_view rest = label.caption();
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string word(rest.substr(0, blank));
    // Without a further blank the word was the rest of the text, and an empty rest ends the loop.
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    const std::string longer = line.empty() ? word : line + " " + word;
    // A word on an empty line is accepted even when it is too wide by itself; otherwise it would
    // open a blank line and be counted twice.
    if (!line.empty() && metrics.text_width(longer, label.font()) > width) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
  }
  return lines;
}

TEST_F(DownloadCenterWindowTest, EveryMessageFitsItsBox) {
  publish("6.0.0", {{"Tavrel.zip", "archive"}});
  launch("2tavrel", [&](DownloadCenterForm& window) {
    driver_->click(window.command1);  // the unpacking text, the longest
    const std::string failed = texts::kDownloadFailed;
    // This run succeeds and does not set the failure text, so it is put in by hand to be measured
    // as well.
    window.label3.set_caption(failed);
    for (const forms::Label* label : {&window.label1, &window.label2, &window.label3}) {
      // Lines times line height is the space the text needs; the box must be at least that high or
      // the last line would be cut off. Hidden labels are measured too, since their captions and
      // bounds do not depend on being visible.
      const int needed = wrapped_lines(*label, app_->metrics()) * app_->metrics().text_height(label->font());
      EXPECT_LE(needed, forms::twips_to_pixels(label->bounds().height)) << label->caption();
    }
    // The window waits for its second button, so it has to be closed for the modal call to return.
    driver_->close(window);
  });
}

TEST_F(DownloadCenterWindowTest, CloseBoxEndsWithoutStartingOrOpeningAnything) {
  publish("6.0.0", {{"Tavrel.zip", "archive"}});

  launch("2tavrel", [&](DownloadCenterForm& window) {
    // A button is on offer at this moment, so the empty lists below show that closing does not
    // press it.
    ASSERT_TRUE(window.command1.visible());
    driver_->close(window);
  });

  EXPECT_TRUE(window_->center().ended());
  // The test's shared pointer keeps the object alive after the window is unloaded, which is what
  // allows these questions after the modal call.
  EXPECT_FALSE(window_->loaded());
  EXPECT_TRUE(app_->ended());
  EXPECT_TRUE(started().empty());
  EXPECT_TRUE(driver_->opener.requests().empty());
}

}  // namespace
}  // namespace brenvox::gavrotti::testing
