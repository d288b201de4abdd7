// Files the engine finds by number instead of by path. Each id knows its
// name, its alternative names, the environment item that may name its
// folder, and where to look: the local directory "./" and then the Windows
// directory, each with its setup subfolders. Paths handed out end in "/".
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/files.h"

namespace brenvox {

enum WellknownId : int {
  kFileByPath = 0,        // an ordinary path
  kFileLocalStore = 1,    // "client.env"
  kFileScript = 2,        // a DAL script by name
  kFileConnections = 3,   // "connect.def"
  kFileTempObject = 6,    // "A0000000.tmp" with the number in base 32
  kFileApiLog = 7,        // base name "." number
  kFileStartup = 8,       // "startup.dal"
  kFileScriptsDir = 11,   // the scripts folder
  kFileNamedStore = 13,   // an environment store by name
};

// Search selectors.
constexpr int kSearchBoth = 0;
constexpr int kSearchLocal = 1;
constexpr int kSearchWindows = 2;

// Open modes.
constexpr int kOpenReadWrite = 0;
constexpr int kOpenRead = 1;
constexpr int kOpenBest = 2;  // read and write when possible, else read only

// Creation modes of wellknown_file_path, and the flag that skips the search.
constexpr int kCreateByItem = 0;
constexpr int kCreateLocal = 1;
constexpr int kCreateWindows = 2;
constexpr int kCreateNoSearch = 0x1000;

// The state of one lookup.
struct SearchContext {
  int result = 1;  // 1 not found yet, 0 found (and opened), -1 found but not openable, -2 no Windows directory
  int open_mode = kOpenBest;
  bool folder_only = false;
  OsFile handle = kNoFile;
  SysError error = 0;
  std::string directory;  // of the path found, ending in "/"
  std::string name;       // of the file found
};

// Tries directory/sub1/sub2/name: 1 stop searching (found, opened or not),
// 0 go on. Null or empty parts are left out.
int try_candidate_path(SearchContext* context, const char* directory, const char* sub1,
                       const char* sub2, const char* name);

// 0 found (and opened), 1 not found, -1 found but the open failed, -2 the
// Windows directory could not be read. The number serves ids 6 and 7. The
// open mode (default kOpenBest) comes back as the mode used. Without a handle
// address the file is closed again.
int locate_file(OsFile* handle, int id, std::uint32_t number, int selector, const char* directory,
                const char* name, std::string* directory_out, std::string* name_out,
                int* open_mode, SysError* error);

// Finds, or else creates (as a private file), the file of an id in its setup
// folder: 0 found or created (and opened when a handle is wanted), -1 or -2
// failures with the system error.
int wellknown_file_path(OsFile* handle, int id, std::uint32_t number, int creation_mode,
                        const char* name, std::string* directory_out, std::string* name_out,
                        SysError* error);

// While one of these lives (the stretches of engine and session start,
// where no DAL code runs), the search asks each place once: a candidate
// file or folder found missing is not asked again, nor anything under a
// missing folder. Files and folders this module creates end what is known.
class WellknownSearchMemo {
 public:
  WellknownSearchMemo();
  ~WellknownSearchMemo();
  WellknownSearchMemo(const WellknownSearchMemo&) = delete;
  WellknownSearchMemo& operator=(const WellknownSearchMemo&) = delete;
};

// "A" and the seven low base-32 digits of number, then ".tmp".
std::string temp_object_name(std::uint32_t number);

}  // namespace brenvox
