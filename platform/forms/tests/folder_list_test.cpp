// The folder list over a small tree: the way down from the top folder and
// the subfolders, opening by a double click, and a top it never leaves.
#include "platform/forms/folder_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/headless/driver.h"
#include "platform/os/tests/temp_folder.h"

namespace brenvox::forms {
namespace {

namespace fs = std::filesystem;

// Hosts one folder list ten rows tall, so the few rows these tests click lie in view without
// scrolling. The list is made by its member initializer, which runs before the constructor body
// moves it.
class FolderListHost : public Form {
 public:
  explicit FolderListHost(Application& app) : Form(app, "Host") { list.move({0, 0, 3000, 10 * kListItemHeight}); }
  FolderList& list = add<FolderList>("Dir1");
};

class FolderListTest : public ::testing::Test {
 protected:
  // The folders exist before set_top reads them. The plain file in Dati must stay out of the list,
  // and the slash added to the top path must be gone from what path() answers.
  void SetUp() override {
    for (const char* folder : {"Dati/Giri", "Dati/archivio", "Report", "beta"}) fs::create_directories(top / folder);
    std::ofstream(top / "Dati/file.txt") << "not a folder";
    driver.attach(app);
    host = app.create<FolderListHost>();
    app.show(*host);
    host->list.set_top(top.path() + "/");
  }
  std::vector<std::string> items() const {
    std::vector<std::string> out;
    for (int i = 0; i < host->list.list_count(); ++i) out.push_back(host->list.list(i));
    return out;
  }
  // Row n starts at n * kListItemHeight; the extra 5 puts the point inside the row instead of on
  // its edge. This holds only while the list is not scrolled.
  void double_click_item(int item) { driver.double_click(host->list, 0, item * kListItemHeight + 5); }

  // Members are destroyed in reverse order: the form goes before the application, the application
  // before the driver whose services it uses, and the folder last.
  testing::TempFolder top;
  HeadlessDriver driver{local_time(2026, 1, 1), "/nonexistent"};
  Application app{driver.services(), "Test"};
  std::shared_ptr<FolderListHost> host;
};

TEST_F(FolderListTest, OpensFoldersDownAndBackUpByDoubleClicks) {
  EXPECT_EQ(host->list.path(), top.path());
  // Each level is indented by two more blanks, and names sort without regard to case: beta comes
  // before Dati.
  EXPECT_EQ(items(), (std::vector<std::string>{"\\", "  beta", "  Dati", "  Report"}));
  EXPECT_EQ(host->list.list_index(), 0);

  double_click_item(2);
  EXPECT_EQ(host->list.path(), top / "Dati");
  EXPECT_EQ(items(), (std::vector<std::string>{"\\", "  Dati", "    archivio", "    Giri"}));
  EXPECT_EQ(host->list.list_index(), 1);

  double_click_item(3);
  EXPECT_EQ(host->list.path(), top / "Dati/Giri");
  EXPECT_EQ(items(), (std::vector<std::string>{"\\", "  Dati", "    Giri"}));

  double_click_item(0);
  EXPECT_EQ(host->list.path(), top.path());
}

TEST_F(FolderListTest, NeverGoesAboveItsTopFolder) {
  // The path with "x" added begins with the top's own text but names a sibling, so comparing plain
  // prefixes would let it in.
  for (const std::string& outside : {top / "..", top.path() + "x", std::string("/"), top / "Dati/../.."}) {
    host->list.set_path(outside);
    EXPECT_EQ(host->list.path(), top.path()) << outside;
  }
  host->list.set_path(top / "Dati/../Report");
  EXPECT_EQ(host->list.path(), top / "Report");
  // A folder that went away lists only the way down to it.
  fs::remove_all(top / "Report");
  // The path is already Report, so this call must read the disk again to notice that the folder is
  // gone.
  host->list.set_path(top / "Report");
  EXPECT_EQ(items(), (std::vector<std::string>{"\\", "  Report"}));
}

}  // namespace
}  // namespace brenvox::forms
