// The large-object store: the local home of LONGBIN and LONGCHAR values.
// Each object is numbered by a handle and counts the values that refer to
// it; its bytes live in a temporary file of its own (in this process's
// private folder) or in a named file bound to it, and are read and written
// in byte ranges through the page cache. At most 32 files are open at once
// (fewer after the system has refused one); the least recently used is
// closed when another is needed and reopened transparently. One thread,
// under the library's busy flag.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/envstore/store_errors.h"

namespace brenvox {

constexpr int kLobFileSlots = 32;
constexpr int kLobLowestFileLimit = 5;
// An unknown handle: the file is not found, in context -2.
constexpr ErrorWord kLobInvalidHandle = make_error_word(-12154, -2);

// A new object with one use, or 0 with -10112 "Out of memory" in error.
std::uint32_t lob_create(ErrorCode& error);
// One more use; nothing for an unknown handle.
void lob_add_use(std::uint32_t handle);
// One use less; at none the object and its temporary file go.
void lob_release(std::uint32_t handle);

// Range access through the page cache: 0 or an error.
ErrorWord lob_write_range(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                          const std::uint8_t* data);
ErrorWord lob_read_range(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                         std::uint8_t* buffer);

// Direct file access, which the page cache uses to load and write back
// pages. Bytes past the object's end read as zeros; a write past the end
// extends the file with zeros up to the offset.
ErrorWord lob_write(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                    const std::uint8_t* data);
ErrorWord lob_read(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                   std::uint8_t* buffer);

// Replaces the object's file by the named file (the object's content is then
// that file's) and reports its size: 0 or an error.
ErrorWord lob_bind_file(std::uint32_t handle, const std::string& path, std::uint32_t& size);

// The object's size as far as it has reached its file, after writing back
// its dirty pages: 0 or an error.
ErrorWord lob_size(std::uint32_t handle, std::uint32_t& size);

// Writes back the object's dirty pages and closes its file, so that a bound
// file is complete and free for others to open: 0 or an error.
ErrorWord lob_flush(std::uint32_t handle);

// Frees every object and removes the private folder (engine stop).
void lob_close_all();
// Marks every file slot free (engine start).
void lob_reset_slots();

// Fills the value layer's hooks that reach the store (engine start).
void install_large_object_hooks();

// What the store holds (tests and diagnostics).
std::uint32_t lob_object_count();
int lob_open_file_count();
int lob_open_file_limit();
void lob_set_open_file_limit(int limit);
// The private folder of this process's temporary object files; empty until
// the first one is made.
std::string lob_private_folder();

}  // namespace brenvox
