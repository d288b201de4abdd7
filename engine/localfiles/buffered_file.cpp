/*
 * Serves one open local file through a single buffer that reading and writing share. Reads go
 * through peek_byte and refill, writes through put_byte and file_flush, and start plus position is
 * the current place in the file. The positioned calls, file_truncate and file_size first run
 * settle, which writes pending bytes and empties the buffer, and then work on the handle directly,
 * past buffer and scrambler. All of them need a file that file_open has opened. Errors are raised
 * here, except that file_flush returns its error and file_close drops it.
 */
#include "engine/localfiles/buffered_file.h"

#include <cstring>

#include "engine/base/paths.h"
#include "engine/base/wellknown_files.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {

namespace {

// The message shows the name the caller asked for, even when the scrambled twin was opened.
void raise_for(const BufferedFile* f, SysError error) {
  raise_packed(os_error_to_code(error), f->name.c_str());
}

void line_restart(BufferedFile* f) {
  f->long_line.reset();
  f->line = f->line_area;
  f->line_capacity = kLineAreaBytes;
}

// Room for one more byte and the terminating zero. The block doubles, so a
// long line is read in time linear in its length.
void line_grow(BufferedFile* f, std::size_t length) {
  // The byte goes to index length and the zero to length + 1. In the 216-byte area length 214
  // still fits, while length 215 moves the line to a block of 432 bytes.
  if (length + 1 < f->line_capacity) return;
  std::size_t capacity = f->line_capacity * 2;
  std::unique_ptr<char[]> block(new char[capacity]);
  // Copied before long_line takes the new block, because line may point into the old one, which
  // that assignment frees.
  std::memcpy(block.get(), f->line, length);
  f->long_line = std::move(block);
  f->line = f->long_line.get();
  f->line_capacity = capacity;
}

// Writes what is pending and empties the buffer; the current position
// stays where it was. 0 or the system error.
SysError settle(BufferedFile* f) {
  if (SysError error = file_flush(f)) return error;
  // Adds position, not fill, so bytes read ahead but not consumed are read again: start 0, fill
  // 4095 and position 100 give start 100.
  f->start += f->position;
  f->fill = f->position = 0;
  f->at_end = false;
  return 0;
}

// Loads the next piece of the file: 1 bytes available, 0 the end or an
// error (in *error).
int refill(BufferedFile* f, SysError* error) {
  *error = 0;
  if (f->at_end) return 0;
  // Pending bytes go out first: file_flush needs the old start and fill, and the read below
  // overwrites the buffer.
  if ((*error = file_flush(f)) != 0) return 0;
  f->start += f->fill;
  f->fill = f->position = 0;
  if ((*error = os_file_seek(f->handle, f->start)) != 0) return 0;
  std::uint32_t got = os_file_read(f->handle, f->buffer, kFileBufferFill, 0, error);
  if (*error != 0) return 0;
  // A short read marks the end, but its bytes are still handed out; the next call stops at the
  // at_end test.
  if (got < kFileBufferFill) f->at_end = true;
  if (got == 0) return 0;
  f->fill = got;
  if (f->unscramble_read && f->start == 0) {
    // A scrambled file starts with its header; a file without one is plain.
    if (scrambler_read_header(f->buffer, got, &f->scrambler)) {
      f->position = kScrambleHeaderBytes;
    } else {
      f->unscramble_read = false;
    }
  }
  // The scrambler state carries over from one fill to the next. On the first fill the loop starts
  // behind the header, which takes no part in the key stream.
  if (f->unscramble_read)
    for (std::uint32_t i = f->position; i < got; ++i)
      f->buffer[i] = scrambler_apply(&f->scrambler, f->buffer[i]);
  // A file of just the ten header bytes leaves nothing to hand out; at_end is already set, so the
  // nested call reports the end.
  return f->position < f->fill ? 1 : refill(f, error);
}

// The byte at the buffer position (not consumed): 1, 0 at the end, -1 error.
int peek_byte(BufferedFile* f, std::uint8_t* byte) {
  if (f->position >= f->fill) {
    SysError error;
    if (!refill(f, &error)) {
      if (error == 0) return 0;
      raise_for(f, error);
      return -1;
    }
  }
  *byte = f->buffer[f->position];
  return 1;
}

// Writing cuts what the buffer held behind the byte written.
int put_byte(BufferedFile* f, std::uint8_t byte) {
  if (f->position >= kFileBufferFill) {
    if (SysError error = settle(f)) {
      raise_for(f, error);
      return 0;
    }
  }
  // The header goes in ahead of the first byte at file position 0. After a full buffer is settled,
  // position is 0 again but start is not, so no second header is written.
  if (f->scramble_write && f->start + f->position == 0) {
    scrambler_new_header(f->buffer, &f->scrambler);
    f->position = kScrambleHeaderBytes;
  }
  if (f->scramble_write) byte = scrambler_apply(&f->scrambler, byte);
  f->buffer[f->position++] = byte;
  // Bytes read ahead are dropped, and file_flush cuts the file at start + fill: one byte written
  // at position 100 leaves a file of 101 bytes.
  f->fill = f->position;
  f->modified = true;
  return 1;
}

bool starts_scrambled(const std::string& name) {
  const char* leaf = path_file_name(name.c_str());
  return leaf[0] == '#';
}

// The name with "#" put before its file-name part, or taken away from it.
std::string scrambled_twin(const char* name) {
  std::string text = name;
  std::size_t leaf = static_cast<std::size_t>(path_file_name(name) - name);
  if (text.size() > leaf && text[leaf] == '#') return text.erase(leaf, 1);
  return text.insert(leaf, 1, '#');
}

// 0 opened, 1 not found, or the system error of a file that is there.
int locate(int id, const char* folder, const char* name, bool reading, OsFile* handle,
           std::string* found, SysError* error) {
  // No file on disk can have such a name, so it counts as not found without a search.
  if (std::strlen(path_file_name(name)) > kFileNameMax) return 1;
  int mode = reading ? kOpenRead : kOpenBest;
  std::string directory;
  int result = locate_file(handle, id, 0, kSearchBoth, folder, name, &directory, found, &mode, error);
  if (result == 0) return 0;
  if (result == 1) return 1;
  // os_error_to_code turns 0 into an empty word, so a failure without a number gets a general one.
  if (*error == 0) *error = os::kGenFailure;
  return -1;
}

}  // namespace

BufferedFile::~BufferedFile() { file_close(this); }

int file_open(int id, const char* folder, const char* name, BufferedFile* f, bool reading,
              bool execution) {
  file_close(f);
  f->name = name;
  OsFile handle = kNoFile;
  std::string found;
  SysError error = 0;
  int result = locate(id, folder, name, reading, &handle, &found, &error);
  if (result == 1 && execution) {
    std::string twin = scrambled_twin(name);
    result = locate(id, folder, twin.c_str(), reading, &handle, &found, &error);
  }
  if (result != 0) {
    if (id == kFileConnections && result == 1) return 0;
    if (result == -1) {
      raise_for(f, error);
    } else {
      raise_packed(make_error_word(execution ? err::kCannotExecuteFile : err::kFileNotFound,
                                   os::kFileNotFound),
                   name);
    }
    return 0;
  }
  f->handle = handle;
  f->modified = f->at_end = false;
  f->fill = f->position = f->start = 0;
  // The name found decides, not the one asked for: executing "setup" may have opened "#setup".
  bool scrambled = starts_scrambled(found);
  f->unscramble_read = scrambled && execution;
  f->scramble_write = scrambled && !execution;
  f->scrambler = scrambler_initial();
  f->line_end[0] = 13;
  f->line_end[1] = 10;
  line_restart(f);
  return 1;
}

// The returned text lives in f and lasts until the next file_read_line or file_close.
const char* file_read_line(BufferedFile* f, std::size_t* length, bool* failed) {
  *failed = false;
  line_restart(f);
  std::size_t n = 0;
  bool any = false;
  std::uint8_t byte = 0;
  for (;;) {
    int got = peek_byte(f, &byte);
    if (got < 0) {
      *failed = true;
      return nullptr;
    }
    if (got == 0) break;
    any = true;
    ++f->position;
    // The zero byte is consumed but not stored. As any is already set, a lone zero byte gives an
    // empty line, not null.
    if (byte == 0) break;
    line_grow(f, n);
    f->line[n++] = static_cast<char>(byte);
    if (byte == '\n') break;
    if (byte == '\r') {
      // The CR is already stored, and an LF behind it is consumed but dropped: "a", CR, LF gives a
      // line of length 2.
      got = peek_byte(f, &byte);
      if (got < 0) {
        *failed = true;
        return nullptr;
      }
      if (got > 0 && byte == '\n') ++f->position;
      break;
    }
  }
  if (!any) return nullptr;
  f->line[n] = '\0';
  *length = n;
  return f->line;
}

int file_write_line(BufferedFile* f, const void* bytes, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < count; ++i)
    if (!put_byte(f, p[i])) return 0;
  if (!put_byte(f, f->line_end[0])) return 0;
  if (f->line_end[1] != 0 && !put_byte(f, f->line_end[1])) return 0;
  // An earlier fill may have set at_end, which would keep refill from looking at the file again.
  f->at_end = false;
  return 1;
}

SysError file_flush(BufferedFile* f) {
  if (!f->modified) return 0;
  SysError error = os_file_seek(f->handle, f->start);
  if (error == 0) error = os_file_write(f->handle, f->buffer, f->fill);
  if (error == 0) error = os_file_truncate(f->handle, f->start + f->fill);
  // After a failure modified stays set, so a later flush tries the same bytes again.
  if (error == 0) f->modified = false;
  return error;
}

int file_write_at(BufferedFile* f, const void* bytes, std::uint32_t count, std::int64_t position) {
  SysError error = settle(f);
  if (error == 0) {
    if (position < 0) position = f->start;
    error = os_file_seek(f->handle, static_cast<std::uint32_t>(position));
  }
  if (error == 0) error = os_file_write(f->handle, bytes, count);
  if (error != 0) {
    raise_for(f, error);
    return 0;
  }
  // The current position moves behind the bytes written: 20 bytes at position 100 leave start at
  // 120.
  f->start = static_cast<std::uint32_t>(position) + count;
  return 1;
}

int file_read_at(BufferedFile* f, void* buffer, std::int32_t* count, std::int64_t position) {
  SysError error = settle(f);
  if (error == 0) {
    if (position < 0) position = f->start;
    error = os_file_seek(f->handle, static_cast<std::uint32_t>(position));
  }
  std::uint32_t got = 0;
  if (error == 0) got = os_file_read(f->handle, buffer, static_cast<std::uint32_t>(*count), 1, &error);
  // The end of the file is an answer here, not a failure: nothing is raised and start does not
  // move past it.
  if (error == os::kSeek) {
    *count = -1;
    return 1;
  }
  if (error != 0) {
    raise_for(f, error);
    return 0;
  }
  *count = static_cast<std::int32_t>(got);
  f->start = static_cast<std::uint32_t>(position) + got;
  return 1;
}

int file_truncate(BufferedFile* f, std::uint32_t size) {
  SysError error = settle(f);
  if (error == 0) error = os_file_truncate(f->handle, size);
  if (error != 0) {
    raise_for(f, error);
    return 0;
  }
  // A position behind the new end is pulled back to it: with size 100, start 250 becomes 100 and
  // start 40 stays.
  if (f->start > size) f->start = size;
  return 1;
}

std::int64_t file_size(BufferedFile* f) {
  // Pending bytes must reach the file first, or the size would leave them out.
  SysError error = settle(f);
  std::uint32_t size = 0;
  if (error == 0) size = os_file_size(f->handle, &error);
  if (error != 0) {
    raise_for(f, error);
    return -1;
  }
  return size;
}

void file_close(BufferedFile* f) {
  // Makes a second close harmless, such as the destructor's after an explicit one.
  if (f->handle == kNoFile) return;
  file_flush(f);
  line_restart(f);
  os_file_close(f->handle);
  f->handle = kNoFile;
  f->modified = f->at_end = false;
  f->fill = f->position = f->start = 0;
}

}  // namespace brenvox
