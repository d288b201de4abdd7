// The folder list: a list box of folders. It shows the open folder's way
// down from the top folder, one item a level and indented by its depth,
// then the open folder's own subfolders in name order (letter case
// ignored). A double click on an item opens that folder; the list never
// goes above its top folder, which stands as "\", the root a person of
// this system knows. Folder names are shown as the file system has them.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/list_box.h"

namespace brenvox::forms {

class FolderList : public ListBox {
 public:
  FolderList(Form& form, std::string name, int index = kNoIndex);

  // Sets the top folder and opens it.
  void set_top(std::string folder);
  const std::string& top() const { return top_; }
  // The open folder.
  const std::string& path() const { return path_; }
  // Opens the folder; one outside the top folder opens the top one.
  void set_path(std::string folder);
  // The folder an item stands for; empty outside the list.
  std::string folder(int item) const;

  void own_double_click() override;

 private:
  void fill();

  std::string top_;
  std::string path_;
  std::vector<std::string> folders_;
};

}  // namespace brenvox::forms
