// The in-memory image of one store file (header and directory) and the item
// operations on it. The image reaches the file only through StoreIo, so the
// same code serves real files and the byte buffers of the tests. Everything
// read from the file is checked before use: a damaged file answers the
// store's error codes, never a crash or a silent wrong value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/envstore/store_errors.h"
#include "engine/envstore/store_format.h"

namespace brenvox::envstore {

using StoreAllocFn = void* (*)(std::size_t);
using StoreReleaseFn = void (*)(void*);

// Positioned byte access to a store file. Each call answers 0 or a system
// error number (25 for a short transfer).
class StoreIo {
 public:
  virtual ~StoreIo() = default;
  virtual int seek(std::uint32_t pos) = 0;
  virtual int read(void* buf, std::size_t n) = 0;
  virtual int write(const void* buf, std::size_t n) = 0;
};

class StoreImage {
 public:
  StoreImage(StoreAllocFn alloc, StoreReleaseFn release) : alloc_(alloc), release_(release) {}
  ~StoreImage();
  StoreImage(const StoreImage&) = delete;
  StoreImage& operator=(const StoreImage&) = delete;

  // A fresh header and an empty directory; marked modified.
  ErrorWord start_new();
  // Reads header and directory (with the slots kept in the overflow item);
  // adds the overflow slot when it is missing.
  ErrorWord load(StoreIo& io);
  // Moves the slots beyond the 600th into the overflow item and writes the
  // header and the first 600 slots. Clears modified on success.
  ErrorWord flush(StoreIo& io);

  // Copies the item's value into buf (at most size bytes) and terminates it:
  // after the last byte read, or on the last byte when the value fills buf.
  ErrorWord read_item(StoreIo& io, std::int16_t item, char* buf, std::size_t size);
  // Replaces the item's value with text and its terminating zero. A null
  // text only makes sure the item has a slot.
  ErrorWord put_text(StoreIo& io, std::int16_t item, const char* text);

  const StoreHeader& header() const { return header_; }
  std::uint32_t slot_count() const { return header_.slots_used; }
  const DirectorySlot& slot(std::uint32_t i) const { return slots_[i]; }
  std::uint32_t room() const { return room_; }

  bool modified = false;
  bool read_only = false;

 private:
  bool ensure_room(std::uint32_t count);
  long find(std::int16_t item) const;
  ErrorWord insert_slot(std::int16_t item, std::uint32_t* index);
  ErrorWord check_directory() const;
  ErrorWord read_record(StoreIo& io, std::uint16_t n, StoreRecord* rec);
  ErrorWord write_record(StoreIo& io, std::uint16_t n, const StoreRecord& rec);
  ErrorWord read_chain(StoreIo& io, std::uint16_t first, std::int16_t item, std::uint8_t* out,
                       std::size_t cap, std::size_t* got);
  ErrorWord chain_length(StoreIo& io, std::uint16_t first, std::uint32_t limit, std::uint32_t* count);
  ErrorWord check_record_room(StoreIo& io, std::uint32_t slot_index, std::size_t len,
                              std::uint32_t slots_after);
  ErrorWord free_chain(StoreIo& io, std::int16_t item, std::uint16_t first);
  ErrorWord take_record(StoreIo& io, std::uint16_t* n);
  ErrorWord write_value(StoreIo& io, std::uint32_t slot_index, const std::uint8_t* data,
                        std::size_t len);

  StoreAllocFn alloc_;
  StoreReleaseFn release_;
  StoreHeader header_;
  DirectorySlot* slots_ = nullptr;
  std::uint32_t room_ = 0;
};

}  // namespace brenvox::envstore
