// Listing of one directory: the number of entries is known when the listing
// opens, and the entries are then read one by one. "." and ".." never appear.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/files.h"
#include "platform/os/dirs.h"

namespace brenvox {

constexpr unsigned kDirCreationTimes = 1;  // entry times are creation times
constexpr unsigned kDirWriteTimes = 2;     // last-write times (wins over the above)

constexpr std::size_t kDirNameMax = 63;

struct DirListing {
  std::uint32_t entry_count = 0;
  unsigned options = 0;
  os::DirStream search;
  SysError pending = 0;  // a failed step, reported by the next dir_next
  // The current entry; an empty name when the listing is exhausted.
  int is_file = 0;
  char name[kDirNameMax + 1] = {};
  std::int64_t time = 0;  // calendar time by the options, else 0
};

// 0 with the count and the first entry in place, or the system error.
SysError dir_open(const char* path, DirListing* listing, unsigned options);
// Copies out the current entry (name cut to the buffer) and steps on:
// 1 when an entry was delivered, 0 at the end (error 0) or on failure.
int dir_next(DirListing* listing, int* is_file, char* name, std::size_t size, SysError* error);
// May be called more than once.
void dir_close(DirListing* listing);

}  // namespace brenvox
