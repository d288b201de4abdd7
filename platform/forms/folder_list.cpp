/*
 * Keeps a list box in step with one open folder at or below a top folder. set_top and a double
 * click both end in set_path, which normalizes the request, falls back to the top if it lies
 * outside, and has fill rebuild the rows. Rows and folders_ grow in the same order, so a list
 * index is also an index into folders_.
 */
#include "platform/forms/folder_list.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

namespace brenvox::forms {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTopName = "\\";
constexpr int kIndent = 2;

// Works on the text alone and follows no links: "/srv/a/../b/" becomes "/srv/b". The root keeps
// its single slash.
std::string normal(const std::string& folder) {
  std::string path = fs::path(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Whether `path` is `top` or lies below it.
bool within(const std::string& path, const std::string& top) {
  if (path == top) return true;
  // The added slash keeps "/srv/data2" from counting as a folder below "/srv/data".
  const std::string prefix = top == "/" ? top : top + "/";
  return path.starts_with(prefix);
}

std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An unreadable folder ends the loop through the error code, so the list comes back empty or cut
  // short.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_directory(kind_error)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

}  // namespace

FolderList::FolderList(Form& form, std::string name, int index) : ListBox(form, std::move(name), index) {}

void FolderList::set_top(std::string folder) {
  top_ = normal(folder);
  set_path(top_);
}

void FolderList::set_path(std::string folder) {
  const std::string wanted = normal(folder);
  path_ = within(wanted, top_) ? wanted : top_;
  fill();
}

std::string FolderList::folder(int item) const {
  if (item < 0 || item >= int(folders_.size())) return {};
  return folders_[std::size_t(item)];
}

void FolderList::own_double_click() {
  const std::string chosen = folder(list_index());
  if (!chosen.empty()) set_path(chosen);
}

void FolderList::fill() {
  clear();
  folders_.clear();
  std::vector<std::string> way{top_};
  if (path_ != top_) {
    // Top "/srv" and path "/srv/a/b" leave "a/b", so way becomes "/srv", "/srv/a", "/srv/a/b".
    const std::string below = path_.substr(top_ == "/" ? 1 : top_.size() + 1);
    std::string at = top_;
    for (const auto& part : fs::path(below)) {
      at = (fs::path(at) / part).string();
      way.push_back(at);
    }
  }
  int depth = 0;
  for (const std::string& level : way) {
    add_item(std::string(std::size_t(depth * kIndent), ' ') + (depth == 0 ? kTopName : fs::path(level).filename().string()));
    folders_.push_back(level);
    ++depth;
  }
  for (const std::string& name : subfolders(path_)) {
    add_item(std::string(std::size_t(depth * kIndent), ' ') + name);
    folders_.push_back((fs::path(path_) / name).string());
  }
  // The open folder is the one marked.
  set_list_index(int(way.size()) - 1);
}

}  // namespace brenvox::forms
