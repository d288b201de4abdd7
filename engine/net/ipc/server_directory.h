// The directory of published servers in the shared segment: 50 entries of a
// service name, a service type, a kind (the protocol number), the
// publisher's process and its queue slot. Every operation holds the
// directory mutex; entries whose publisher has ended are released when a
// search or query meets them. Names compare ignoring case.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/ipc/shared_segment.h"

namespace brenvox::net::ipc {

struct DirectoryEntry {
  std::string name;
  std::string type;
  int kind = 0;
  std::uint32_t pid = 0;
  std::uint32_t queue_slot = kNoQueueSlot;
};

// A new entry for this process; its number, or 0 when the segment is not
// attached, a live entry has the same names and kind, a name does not fit
// its field, or the directory is full.
int directory_publish(SharedSegment& segment, const std::string& name, const std::string& type, int kind);
// The live entry with these names and kind, or 0.
int directory_find_number(SharedSegment& segment, const std::string& name, const std::string& type, int kind);

// What directory_update changes; unset fields stay as they are.
struct DirectoryChange {
  const std::string* name = nullptr;
  const std::string* type = nullptr;
  const int* kind = nullptr;  // only checked against other live entries
  const std::uint32_t* pid = nullptr;
  const std::uint32_t* queue_slot = nullptr;
};
// False when the entry is not in use, or the new names clash with a live
// entry (the entry itself included).
bool directory_update(SharedSegment& segment, int number, const DirectoryChange& change);
// The entry while its publisher runs; else it is released and false.
bool directory_query(SharedSegment& segment, int number, DirectoryEntry* out);
// A lookup step: false past the last entry (or when the segment cannot be
// read); else true, with the names of an entry of that kind that has a queue
// slot, empty otherwise.
bool directory_read(SharedSegment& segment, int number, int kind, std::string* name, std::string* type);
void directory_remove(SharedSegment& segment, int number);

}  // namespace brenvox::net::ipc
