// Buffered local files: the files that DAL programs open and the script files
// that EXECUTE FILE reads. Reading and writing go through a 4,096-byte
// buffer (at most 4,095 bytes used per fill); positioned reads and writes
// flush it and go straight to the file. Every failure is raised (with the
// file's name where the message names a file) and answered with 0, none or
// -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/files.h"
#include "engine/localfiles/scrambler.h"

namespace brenvox {

constexpr std::size_t kFileBufferBytes = 4096;
constexpr std::uint32_t kFileBufferFill = 4095;
constexpr std::size_t kLineAreaBytes = 216;
// The longest file name (without its folder) that a file on disk can have.
constexpr std::size_t kFileNameMax = 255;

struct BufferedFile {
  BufferedFile() = default;
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile();

  OsFile handle = kNoFile;
  bool modified = false;        // the buffer holds bytes not yet written
  bool at_end = false;          // the last fill found the end of the file
  bool scramble_write = false;
  bool unscramble_read = false;
  ScramblerState scrambler;
  std::uint32_t fill = 0;       // valid bytes in the buffer
  std::uint32_t position = 0;   // next byte within the buffer
  std::uint32_t start = 0;      // file position of the buffer's first byte
  std::uint8_t line_end[2] = {13, 10};  // a zero second byte: one-byte line end
  std::string name;             // as opened, for the messages
  // The line being read: the inner area, or a larger block for a long line.
  char* line = line_area;
  std::size_t line_capacity = kLineAreaBytes;
  std::unique_ptr<char[]> long_line;
  std::uint8_t buffer[kFileBufferBytes];
  char line_area[kLineAreaBytes];
};

// Finds the file of a well-known id in folder (may be null) by name and opens
// it, for reading only or for reading and writing when the file allows it.
// A name beginning with "#" is scrambled: unscrambled on read when opened for
// execution, scrambled on write otherwise. Not found: for id 3 0 without an
// error; outside execution -12154; for execution the name's scrambled twin
// ("#" added or taken away) is tried, then -12160. A name longer than
// kFileNameMax is refused with the same errors.
int file_open(int id, const char* folder, const char* name, BufferedFile* file, bool reading,
              bool execution);

// The next line, zero-terminated, keeping one line-end byte (LF, or the CR
// of CR and CR LF); a zero byte also ends a line. Null at the end of the file
// (failed false) or after a raised error (failed true).
const char* file_read_line(BufferedFile* file, std::size_t* length, bool* failed);
// The bytes, then the file's line end; 1, or 0 after a raised error.
int file_write_line(BufferedFile* file, const void* bytes, std::size_t count);
// Writes the modified buffer at its file position and cuts the file behind
// it; the system error.
SysError file_flush(BufferedFile* file);

// Positioned access; -1 is the current position. A read at or past the end
// answers count -1 without error.
int file_write_at(BufferedFile* file, const void* bytes, std::uint32_t count, std::int64_t position);
int file_read_at(BufferedFile* file, void* buffer, std::int32_t* count, std::int64_t position);
// Cuts or extends the file to size.
int file_truncate(BufferedFile* file, std::uint32_t size);
// The size, or -1 after a raised error.
std::int64_t file_size(BufferedFile* file);
// Flushes and closes; raises nothing.
void file_close(BufferedFile* file);

}  // namespace brenvox
