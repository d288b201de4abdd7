/*
 * Finds the engine's numbered files by trying an ordered series of folder and name combinations,
 * and can create a file when none turns up. Both public lookups fill a SearchContext through
 * locate_in_directories, which turns the id into names and sends each candidate to
 * try_candidate_path; the first candidate that exists ends the search, even if it cannot be
 * opened. finish then hands the handle to the caller or closes it. Creation runs only after a
 * result of 1 or when the search is skipped. Lookups share g_missing, a list of absent places that
 * is filled only while a WellknownSearchMemo lives and is cleared whenever this code creates
 * something.
 */
#include "engine/base/wellknown_files.h"

#include <cstring>
#include <vector>

#include "engine/base/paths.h"
#include "engine/base/wellknown_items.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace brenvox {

namespace {

// Passed as a script name, this stands for the startup script, both when searching and when
// creating.
constexpr const char* kStartupMarker = "<< Startup File >>";
// Creation uses only this setup folder; the other folder names in the tables below are searched
// but never made.
constexpr const char* kSetupFolder = "QUORVANT-SETUP";

// One or two folder levels below a base directory; a null part is skipped by join, so two nulls
// mean the base directory itself.
struct Sub {
  const char* first;
  const char* second;
};

// Setup subfolders, always tried in this order under a base directory.
constexpr Sub kSetup[] = {{nullptr, nullptr}, {kSetupFolder, nullptr}, {"DATABASE/SETUP", nullptr},
                          {"SETUP", nullptr}, {"Halvern", nullptr}};
constexpr Sub kBinary[] = {{nullptr, nullptr},          {kSetupFolder, nullptr},
                           {kSetupFolder, "BINARY"},    {"DATABASE/SETUP", nullptr},
                           {"SETUP", nullptr},          {"DATABASE/SETUP", "BINARY"},
                           {"SETUP", "BINARY"},         {"Halvern", nullptr},
                           {"Halvern", "BINARY"}};
// Unlike the two tables above, this one has no entry for the base directory itself;
// locate_in_directories tries "./" for scripts separately.
constexpr Sub kScripts[] = {{kSetupFolder, nullptr},      {kSetupFolder, "SCRIPTS"},
                            {"DATABASE/SETUP", nullptr},  {"SETUP", nullptr},
                            {"DATABASE/SETUP", "SCRIPTS"}, {"SETUP", "SCRIPTS"},
                            {"Halvern", nullptr},         {"Halvern", "SCRIPTS"}};
// Kept apart from kScripts because the alternative names are tried in these folders too, not just
// the primary one.
constexpr Sub kScriptFolders[] = {{"DAL Scripts", nullptr}, {"vardune", nullptr}};
constexpr Sub kScriptsDirs[] = {{kSetupFolder, "SCRIPTS"}, {"DATABASE/SETUP", "SCRIPTS"},
                                {"SETUP", "SCRIPTS"},      {"Halvern", "SCRIPTS"},
                                {"DAL Scripts", nullptr},  {"vardune", nullptr}};

// The places known missing while a WellknownSearchMemo lives (see there).
struct MissingPlaces {
  // Number of live WellknownSearchMemo objects; at zero nothing is remembered or consulted.
  unsigned scopes = 0;
  std::vector<std::string> paths;

  // A missing folder also covers what lies below it, but only at a separator: with "a/b" stored,
  // "a/b/c" is known missing while "a/bc" is not.
  bool known(const std::string& path) const {
    for (const std::string& missing : paths)
      if (path.compare(0, missing.size(), missing) == 0 &&
          (path.size() == missing.size() || os::is_separator(path[missing.size()])))
        return true;
    return false;
  }
  // A file or folder made here may be one that was missing.
  void forget_missing() { paths.clear(); }
  // Trailing separators are removed because known expects the separator in the tested path right
  // after the stored text. A lone "/" is kept.
  void add(std::string path) {
    if (scopes == 0 || path.empty()) return;
    while (path.size() > 1 && os::is_separator(path.back())) path.pop_back();
    paths.push_back(std::move(path));
  }
};

MissingPlaces g_missing;

// Whether path names a file or folder: asked once per memo scope when it is
// missing; folder is its folder, remembered as missing when it is. The one
// status call also tells whether it may only be read, so that opening a
// found file asks nothing more.
bool place_exists(const std::string& path, const std::string& folder, bool* read_only) {
  if (g_missing.scopes && g_missing.known(path)) return false;
  os::PathInfo info;
  const SysError error = os::path_info(path.c_str(), &info);
  // An error other than a missing one still counts as existing, so the search stops there and the
  // open that follows reports the real error.
  if (!os_missing_error(error)) {
    *read_only = error != os::kOk ? error == os::kAccessDenied || error == os::kWriteProtect
                                  : info.read_only || info.on_read_only_mount;
    return true;
  }
  // Here the folder itself is absent, so storing it spares the status calls for other names and
  // subfolders beneath it.
  if (error == os::kPathNotFound) g_missing.add(os::native_path(folder.c_str()));
  g_missing.add(path);
  return false;
}

// An empty path gets no separator in front of the part, so a bare name stays relative instead of
// becoming a path from the root.
std::string join(std::string path, const char* part) {
  if (part == nullptr || *part == '\0') return path;
  if (!path.empty() && !os::is_separator(path.back())) path += '/';
  return path + part;
}

// A folder as handed out: separators normalised, ending in "/".
std::string as_folder(const std::string& folder) {
  std::string out = os::native_path(folder.c_str());
  // An empty folder means the current one, and callers can append a name directly to what they
  // receive.
  if (out.empty()) return "./";
  if (out.back() != '/') out += '/';
  return out;
}

// Splits "folder/name" at its last separator; the folder keeps it.
void split_path(const std::string& path, std::string* folder, std::string* name) {
  std::size_t leaf = static_cast<std::size_t>(path_file_name(path.c_str()) - path.c_str());
  *folder = path.substr(0, leaf);
  *name = path.substr(leaf);
}

// The engine's folders hold its stores, logs and scripts: only their owner
// may enter them, whatever the umask.
SysError ensure_folder(const std::string& folder) {
  // An empty folder stands for the current directory, which needs no creation.
  if (folder.empty() || os_file_attributes(folder.c_str())) return 0;
  g_missing.forget_missing();
  SysError error = os_make_private_dir(folder.c_str());
  // Something else may have made the folder between the check and this call, so kAlreadyExists
  // counts as success.
  return error == os::kAlreadyExists ? 0 : error;
}

SysError windows_dir(std::string* dir) {
  char buffer[4096];
  SysError error = os_windows_dir(buffer, sizeof buffer);
  if (error == 0) *dir = buffer;
  return error;
}

// The setup folder under the current folder (local) or the system folder,
// made when missing, with the id's own subfolder; false after setting
// *error.
bool setup_folder(int id, bool local, std::string* dir, SysError* error) {
  std::string base("./");
  if (!local && (*error = windows_dir(&base)) != 0) return false;
  const std::string setup = join(std::move(base), kSetupFolder);
  if ((*error = ensure_folder(setup)) != 0) return false;
  // The id's subfolder is only appended here, not made; wellknown_file_path makes it with its own
  // ensure_folder call. A local temp object gets "./QUORVANT-SETUP/BINARY".
  const char* extra = (id == kFileScript || id == kFileStartup || id == kFileScriptsDir) ? "SCRIPTS"
                      : id == kFileTempObject                                          ? "BINARY"
                                                                                       : nullptr;
  *dir = join(setup, extra);
  return true;
}

// The names one lookup tries.
struct Names {
  std::string primary;
  // Tried after primary, and only in the places where a caller loops over them.
  std::vector<std::string> alternatives;
  std::string log_item_name;  // id 7: N1, from the item's base name
  // Set when the caller gave no name; only then are the substitute connection file names tried.
  bool connections_default = false;
};

class Search {
 public:
  Search(SearchContext* context) : ctx_(context) {}

  // True means stop searching, not success: the candidate may exist and have failed to open, which
  // leaves -1 in the context.
  bool attempt(const std::string& dir, const Sub& sub, const std::string& name) {
    return try_candidate_path(ctx_, dir.c_str(), sub.first, sub.second,
                              name.empty() ? nullptr : name.c_str()) != 0;
  }
  bool attempt(const std::string& dir, const std::string& name) {
    return attempt(dir, Sub{nullptr, nullptr}, name);
  }
  template <std::size_t N>
  bool each(const std::string& dir, const Sub (&subs)[N], const std::string& name) {
    for (const Sub& sub : subs)
      if (attempt(dir, sub, name)) return true;
    return false;
  }

  // The candidates of one base directory.
  bool base(int id, const std::string& dir, bool windows, const Names& n) {
    switch (id) {
      case kFileLocalStore:
      case kFileNamedStore:
        if (each(dir, kSetup, n.primary)) return true;
        for (const auto& alt : n.alternatives)
          if (attempt(dir, alt)) return true;
        return false;
      case kFileConnections:
        if (each(dir, kSetup, n.primary)) return true;
        // A connections file asked for by name is never replaced by one of the fallback files.
        if (!n.connections_default) return false;
        if (windows && attempt(dir, "DAL Preferences")) return true;
        return attempt(dir, "hosts.cl1");
      case kFileTempObject:
        return each(dir, kBinary, n.primary);
      case kFileApiLog:
        // The name taken from the environment item goes through all the setup folders before the
        // caller's or default name is tried in any of them.
        if (!n.log_item_name.empty() && each(dir, kSetup, n.log_item_name)) return true;
        return each(dir, kSetup, n.primary);
      case kFileScript:
      case kFileStartup:
        if (each(dir, kScripts, n.primary)) return true;
        // Each folder is finished before the next, so an alternative name in "DAL Scripts" wins
        // over the primary name in "vardune".
        for (const Sub& folder : kScriptFolders) {
          if (attempt(dir, folder, n.primary)) return true;
          for (const auto& alt : n.alternatives)
            if (attempt(dir, folder, alt)) return true;
        }
        return false;
      case kFileScriptsDir:
        // The empty name works only because folder_only was set beforehand; without it
        // try_candidate_path rejects a candidate that has no name.
        return each(dir, kScriptsDirs, "");
      default:
        return false;
    }
  }

 private:
  SearchContext* ctx_;
};

int locate_in_directories(SearchContext* ctx, int id, std::uint32_t number, int selector,
                          const char* directory, const char* name) {
  std::string dir = directory != nullptr ? directory : "";
  std::string given = name != nullptr ? name : "";
  // A path given as the name is split only when no directory was passed: "sub/x.dal" becomes
  // "sub/" and "x.dal".
  if (dir.empty() && !given.empty()) split_path(std::string(given), &dir, &given);
  Search search(ctx);

  // An ordinary path gets this one attempt and no fallback folders; an empty name leaves the
  // result at 1.
  if (id == kFileByPath) {
    search.attempt(dir, given);
    return ctx->result;
  }
  if (id == kFileScript && given == kStartupMarker) {
    id = kFileStartup;
    given.clear();
  }
  // An explicit directory comes first, with the name as given; the number suffix of an API log is
  // added only further down. When this fails, the search goes on in the standard folders without
  // the directory.
  if (!dir.empty() &&
      (id == kFileLocalStore || id == kFileScript || id == kFileApiLog || id == kFileNamedStore) &&
      search.attempt(dir, given))
    return ctx->result;

  Names n;
  std::string item;
  switch (id) {
    case kFileLocalStore:
      n.primary = "client.env";
      n.alternatives = {"Orvanel Client Config", "vardune.cfg"};
      break;
    case kFileScript:
    case kFileNamedStore:
      n.primary = given;
      break;
    case kFileConnections:
      n.connections_default = given.empty();
      n.primary = given.empty() ? "connect.def" : given;
      break;
    case kFileTempObject:
      n.primary = given.empty() ? temp_object_name(number) : given;
      break;
    case kFileApiLog: {
      std::string suffix = "." + std::to_string(number);
      n.primary = (given.empty() ? std::string("apilog") : given) + suffix;
      // The item holds a folder plus a base name. With "logs/trace", number 3 and no given name,
      // "logs/trace.3" is tried, then "logs/apilog.3".
      if (wellknown_item_text(kItemApiLogDir, &item)) {
        std::string item_dir, base;
        split_path(item, &item_dir, &base);
        n.log_item_name = base + suffix;
        if (search.attempt(item_dir, n.log_item_name) || search.attempt(item_dir, n.primary))
          return ctx->result;
      }
      break;
    }
    case kFileStartup:
      if (wellknown_item_text(kItemStartupScript, &item)) {
        // Only the file name of the item is used, its folder is dropped, and no alternative name
        // applies.
        n.primary = path_file_name(item.c_str());
      } else {
        n.primary = "startup.dal";
        n.alternatives = {"msadproc.dat"};
      }
      break;
    case kFileScriptsDir:
      // Lets candidates without a name through, and makes the search end at an existing place
      // without opening anything.
      ctx->folder_only = true;
      break;
    default:
      return ctx->result;
  }

  // Scripts are looked for in the current folder itself, then in the folder of the scripts item.
  // The item is consulted even when the selector is kSearchWindows.
  if (id == kFileScript || id == kFileStartup) {
    if (selector != kSearchWindows) {
      if (search.attempt("./", n.primary)) return ctx->result;
      for (const auto& alt : n.alternatives)
        if (search.attempt("./", alt)) return ctx->result;
    }
    if (wellknown_item_text(kItemScriptsDir, &item)) {
      if (search.attempt(item, n.primary)) return ctx->result;
      for (const auto& alt : n.alternatives)
        if (search.attempt(item, alt)) return ctx->result;
    }
  }
  if (id == kFileScriptsDir && wellknown_item_text(kItemScriptsDir, &item) &&
      search.attempt(item, ""))
    return ctx->result;

  if (selector != kSearchWindows && search.base(id, "./", false, n)) return ctx->result;
  if (selector == kSearchBoth || selector == kSearchWindows) {
    std::string windows;
    SysError error = windows_dir(&windows);
    if (error != 0) {
      // This differs from 1 on purpose of control flow: wellknown_file_path creates a file only on
      // 1, so an unreadable Windows directory ends there with the error.
      ctx->result = -2;
      ctx->error = error;
      return ctx->result;
    }
    if (search.base(id, windows, true, n)) return ctx->result;
  }
  return ctx->result;
}

// Hands the outcome of a search to the caller.
void finish(SearchContext* ctx, OsFile* handle, std::string* directory_out,
            std::string* name_out) {
  // When nothing was found, the caller's strings keep their old contents.
  if (ctx->result == 0 || ctx->result == -1) {
    if (directory_out != nullptr) *directory_out = ctx->directory;
    if (name_out != nullptr) *name_out = ctx->name;
  }
  if (handle != nullptr) {
    *handle = ctx->handle;
  } else if (ctx->handle != kNoFile) {
    // No one took the handle, so it is closed here; the lookup then served only to find the path
    // and test that it opens.
    os_file_close(ctx->handle);
  }
  ctx->handle = kNoFile;
}

}  // namespace

int try_candidate_path(SearchContext* ctx, const char* directory, const char* sub1,
                       const char* sub2, const char* name) {
  bool has_name = name != nullptr && *name != '\0';
  // Returns without touching the result, so a candidate lacking a name is simply passed over.
  if (!has_name && !ctx->folder_only) return 0;
  std::string folder = join(join(directory != nullptr ? directory : "", sub1), sub2);
  std::string path = os::native_path(join(folder, has_name ? name : nullptr).c_str());
  bool read_only = false;
  if (path.empty() || !place_exists(path, folder, &read_only)) {
    ctx->result = 1;
    return 0;
  }
  ctx->directory = as_folder(folder);
  ctx->name = has_name ? name : "";
  if (ctx->folder_only) {
    ctx->result = 0;
    return 1;
  }
  OsFile file = kNoFile;
  SysError error;
  // A fixed mode is tried once as asked. The remaining branches choose a mode and store it in the
  // context, from where locate_file reports it.
  if (ctx->open_mode == kOpenRead) {
    error = os_file_open_read(&file, path.c_str());
  } else if (ctx->open_mode == kOpenReadWrite) {
    error = os_file_open(&file, path.c_str());
  } else if (read_only) {
    ctx->open_mode = kOpenRead;
    error = os_file_open_read(&file, path.c_str());
  } else {
    ctx->open_mode = kOpenReadWrite;
    error = os_file_open(&file, path.c_str());
    // The status call may not reveal write protection, so this error alone leads to a second,
    // read-only open; any other failure is kept and becomes -1.
    if (error == os::kWriteProtect) {
      ctx->open_mode = kOpenRead;
      error = os_file_open_read(&file, path.c_str());
    }
  }
  ctx->handle = error == 0 ? file : kNoFile;
  ctx->error = error;
  ctx->result = error == 0 ? 0 : -1;
  // Also 1 after a failed open, so a file that exists but cannot be opened hides later candidates.
  return 1;
}

int locate_file(OsFile* handle, int id, std::uint32_t number, int selector, const char* directory,
                const char* name, std::string* directory_out, std::string* name_out,
                int* open_mode, SysError* error) {
  SearchContext ctx;
  // The mode is both input and output: a null pointer means kOpenBest, and the mode finally used
  // is written back below.
  ctx.open_mode = open_mode != nullptr ? *open_mode : kOpenBest;
  int result = locate_in_directories(&ctx, id, number, selector, directory, name);
  finish(&ctx, handle, directory_out, name_out);
  if (open_mode != nullptr) *open_mode = ctx.open_mode;
  if (error != nullptr) *error = ctx.error;
  return result;
}

int wellknown_file_path(OsFile* handle, int id, std::uint32_t number, int creation_mode,
                        const char* name, std::string* directory_out, std::string* name_out,
                        SysError* error) {
  SysError ignored;
  if (error == nullptr) error = &ignored;
  *error = 0;
  if (handle != nullptr) *handle = kNoFile;
  // Without the flag, the creation modes have the same values as the search selectors, which is
  // why mode can be passed on as the selector.
  int mode = creation_mode & ~kCreateNoSearch;
  std::string given = name != nullptr ? name : "";

  if (!(creation_mode & kCreateNoSearch)) {
    SearchContext ctx;
    int result = locate_in_directories(&ctx, id, number, mode, nullptr, name);
    // Anything but "not found" ends here, so a file that exists but fails to open is not created
    // anew.
    if (result != 1) {
      finish(&ctx, handle, directory_out, name_out);
      *error = ctx.error;
      return result;
    }
  }

  // The folder: the id's item, else the setup folder of the chosen base.
  std::string dir, log_base;
  bool from_item = false;
  // Ids without an item, and items that are not set, fall back to the setup folder under the
  // Windows directory.
  if (mode == kCreateByItem) {
    int item = id == kFileApiLog ? kItemApiLogDir
               : (id == kFileScript || id == kFileStartup || id == kFileScriptsDir) ? kItemScriptsDir
                                                                                    : 0;
    std::string text;
    if (item != 0 && wellknown_item_text(item, &text)) {
      if (id == kFileApiLog) {
        split_path(text, &dir, &log_base);
      } else {
        dir = text;
      }
      from_item = true;
    } else {
      mode = kCreateWindows;
    }
  }
  // The folder part may be empty; ensure_folder accepts that and join then yields the bare file
  // name.
  if (id == kFileByPath) {
    split_path(given, &dir, &given);
  } else if (!from_item && !setup_folder(id, mode == kCreateLocal, &dir, error)) {
    return -2;
  }
  // Makes the id's own subfolder or the folder named by the item; setup_folder has made only the
  // level above.
  if ((*error = ensure_folder(dir)) != 0) return -2;

  std::string file;
  switch (id) {
    case kFileLocalStore: file = "client.env"; break;
    case kFileConnections: file = given.empty() ? "connect.def" : given; break;
    case kFileTempObject: file = given.empty() ? temp_object_name(number) : given; break;
    case kFileApiLog:
      // The item's base name comes first, then the given name, then "apilog": base "trace" with
      // number 3 gives "trace.3".
      file = (!log_base.empty() ? log_base : given.empty() ? std::string("apilog") : given) + "." +
             std::to_string(number);
      break;
    case kFileScript:
    case kFileStartup:
      file = given.empty() || given == kStartupMarker ? "startup.dal" : given;
      break;
    case kFileScriptsDir: break;
    default: file = given; break;
  }

  if (id != kFileScriptsDir) {
    // Reached for ids with no default name, such as kFileByPath and kFileNamedStore, when the
    // caller gave none.
    if (file.empty()) {
      *error = os::kInvalidParameter;
      return -2;
    }
    std::string path = join(dir, file.c_str());
    // The failed search may have recorded this very path as missing, and a later lookup in the
    // same memo scope must find the new file.
    g_missing.forget_missing();
    if ((*error = os_file_create_private(path.c_str())) != 0) return -2;
    if (handle != nullptr && (*error = os_file_open(handle, path.c_str())) != 0) return -2;
  }
  if (directory_out != nullptr) *directory_out = as_folder(dir);
  // Empty for kFileScriptsDir, where only the folder is made.
  if (name_out != nullptr) *name_out = file;
  return 0;
}

// Scopes may nest; what is known missing is kept until the last one ends.
WellknownSearchMemo::WellknownSearchMemo() { ++g_missing.scopes; }

WellknownSearchMemo::~WellknownSearchMemo() {
  if (--g_missing.scopes == 0) g_missing.forget_missing();
}

// Digits are filled from the right, five bits each: 33 gives "A0000011.tmp". Seven digits hold 35
// bits, so every 32-bit number gets its own name, up to "A3VVVVVV.tmp".
std::string temp_object_name(std::uint32_t number) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string name = "A0000000.tmp";
  for (int i = 7; i >= 1; --i) {
    name[static_cast<std::size_t>(i)] = digits[number & 31u];
    number >>= 5;
  }
  return name;
}

}  // namespace brenvox
