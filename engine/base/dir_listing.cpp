/*
 * Reads a directory through an os::DirStream, always holding one entry ahead of the caller.
 * dir_open goes through the search once to count and again to load the first entry; dir_next hands
 * that entry out and loads the following one. An empty name marks the end.
 */
#include "engine/base/dir_listing.h"

#include "engine/base/names.h"

namespace brenvox {

namespace {

void clear_current(DirListing* listing) {
  listing->is_file = 0;
  listing->name[0] = '\0';
  listing->time = 0;
}

// Fills the current entry from the next one of the search.
SysError step(DirListing* listing) {
  os::DirEntry entry;
  SysError error = listing->search.next(&entry);
  if (error != os::kOk) {
    // The end of the search is success with an empty name, which dir_next recognises on its next
    // call.
    clear_current(listing);
    return error == os::kNoMoreFiles ? os::kOk : error;
  }
  listing->is_file = entry.is_directory ? 0 : 1;
  str_copy_bounded(sizeof listing->name, listing->name, entry.name.c_str());
  listing->time = (listing->options & kDirWriteTimes)      ? entry.written
                  : (listing->options & kDirCreationTimes) ? entry.created
                                                           : 0;
  return os::kOk;
}

}  // namespace

SysError dir_open(const char* path, DirListing* listing, unsigned options) {
  dir_close(listing);
  listing->options = options;
  listing->entry_count = 0;
  listing->pending = os::kOk;
  SysError error = listing->search.open(path);
  if (error != os::kOk) return error;
  os::DirEntry entry;
  while ((error = listing->search.next(&entry)) == os::kOk) ++listing->entry_count;
  listing->search.close();
  if (error != os::kNoMoreFiles) return error;
  // Start again so that the listing stands at its first entry.
  error = listing->search.open(path);
  if (error == os::kOk) error = step(listing);
  if (error != os::kOk) dir_close(listing);
  return error;
}

int dir_next(DirListing* listing, int* is_file, char* name, std::size_t size, SysError* error) {
  *error = listing->pending;
  listing->pending = os::kOk;
  if (*error != os::kOk || listing->name[0] == '\0') return 0;
  if (is_file != nullptr) *is_file = listing->is_file;
  if (name != nullptr) str_copy_bounded(size, name, listing->name);
  // A failure here is kept for the next call, so the entry just copied is still delivered. From
  // now on listing->time belongs to the following entry; read it before calling dir_next.
  listing->pending = step(listing);
  return 1;
}

void dir_close(DirListing* listing) {
  listing->search.close();
  clear_current(listing);
}

}  // namespace brenvox
