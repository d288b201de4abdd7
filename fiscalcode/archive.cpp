/*
 * Keeps a list of records in a text file and handles that file whole in memory. Both writers build
 * the complete new contents from FormatArchiveRecord lines and pass them to write_whole;
 * ReadArchive goes the other way, from lines through ParseArchiveLine to records. Quotes inside a
 * field are dropped and commas become blanks on writing, so reading needs no quote handling and
 * can simply split at commas.
 */
#include "fiscalcode/archive.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/pdf/file_output.h"

namespace brenvox::nerbal {

namespace {

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
  // The bound is the longer length, so the end of the shorter string takes part and a prefix sorts
  // first: AB before ABC.
  return ::strncasecmp(a.c_str(), b.c_str(), std::max(a.size(), b.size())) < 0;
}

bool write_whole(const std::string& path, const std::string& bytes, std::string* error) {
  if (pdf::replace_file_contents(path, bytes)) return true;
  if (error) *error = std::strerror(errno ? errno : EIO);
  return false;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view by) {
  // An empty search text would match at the same place for ever and the loop below would not end.
  if (what.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  // The search resumes after the match in the source, so inserted text is not searched again:
  // replacing aa by a in aaa gives aa.
  for (std::size_t hit; (hit = text.find(what, at)) != std::string_view::npos; at = hit + what.size()) {
    out.append(text.substr(at, hit - at));
    out.append(by);
  }
  out.append(text.substr(at));
  return out;
}

std::string FieldAt(std::string_view text, std::string_view separator, int first, int last) {
  if (text.empty() || separator.empty()) return {};
  if (first < 1) first = 1;
  if (last < first) last = first;
  // A text without the separator comes back whole whatever field is asked for.
  if (text.find(separator) == std::string_view::npos) return std::string(text);
  // Start of field `first`.
  std::size_t start = 0;
  for (int n = 1; n < first; ++n) {
    std::size_t hit = text.find(separator, start);
    if (hit == std::string_view::npos) return {};
    start = hit + separator.size();
  }
  std::size_t end = start;
  for (int n = first; n <= last; ++n) {
    std::size_t hit = text.find(separator, end);
    if (hit == std::string_view::npos) return std::string(text.substr(start));
    // The end steps over inner separators but stops before the last one: fields 2 to 3 of a,b,c,d
    // start at 2 and end at 5, giving b,c.
    end = n == last ? hit : hit + separator.size();
  }
  return std::string(text.substr(start, end - start));
}

std::string FormatArchiveRecord(const ArchiveRecord& record) {
  std::string line;
  for (int i = 0; i < kArchiveFields; ++i) {
    if (i) line += ',';
    // A quote or comma inside a field would shift every later field.
    line += '"' + ReplaceAll(ReplaceAll(record[std::size_t(i)], "\"", ""), ",", " ") + '"';
  }
  return line + "\r\n";
}

ArchiveRecord ParseArchiveLine(std::string_view line) {
  const std::string plain = ReplaceAll(line, "\"", "");
  ArchiveRecord record;
  // Fields missing at the end of a line come back empty, and text past the seventh comma is
  // dropped.
  for (int i = 0; i < kArchiveFields; ++i) record[std::size_t(i)] = FieldAt(plain, ",", i + 1, i + 1);
  return record;
}

std::vector<ArchiveRecord> ReadArchive(const std::string& path) {
  auto bytes = read_whole(path);
  if (!bytes) return {};
  std::vector<std::string> lines;
  std::istringstream in(*bytes);
  for (std::string line; std::getline(in, line);) {
    // getline removes only the LF, so the CR would otherwise end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    lines.push_back(ReplaceAll(line, "\"", ""));
  }
  // The whole line is the sort key, and lines that differ only in letter case keep their file
  // order.
  std::stable_sort(lines.begin(), lines.end(), less_ignoring_case);
  std::vector<ArchiveRecord> records;
  for (const std::string& line : lines) records.push_back(ParseArchiveLine(line));
  return records;
}

bool AppendArchiveRecord(const std::string& path, const ArchiveRecord& record, std::string* error) {
  // With no archive yet the text starts empty, and the new record becomes the whole file.
  std::string bytes = read_whole(path).value_or(std::string());
  // A last line without its line break still ends where the new one starts.
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  return write_whole(path, bytes + FormatArchiveRecord(record), error);
}

bool RewriteArchive(const std::string& path, const std::vector<ArchiveRecord>& records,
                    std::string* error) {
  std::string bytes;
  for (const ArchiveRecord& record : records) bytes += FormatArchiveRecord(record);
  return write_whole(path, bytes, error);
}

}  // namespace brenvox::nerbal
