// The archive of kept codes, "codarc.dat": one record a line, seven fields
// in double quotes separated by commas (surname, given name, code, sex,
// birth date, place, province), each line ended by CR LF. Appending and
// rewriting both write a temporary file and rename it over the archive, so
// that a crash never leaves it half-written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvox::nerbal {

inline constexpr std::string_view kArchiveFileName = "codarc.dat";
inline constexpr int kArchiveFields = 7;

using ArchiveRecord = std::array<std::string, kArchiveFields>;

// The text with every occurrence of `what` replaced by `by`.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view by);
// Fields first to last of the text with their separators between them.
std::string FieldAt(std::string_view text, std::string_view separator, int first, int last);

// One line of the file, CR LF included.
std::string FormatArchiveRecord(const ArchiveRecord& record);
// A line read back: quotes removed, split at its commas.
ArchiveRecord ParseArchiveLine(std::string_view line);

// The records in the order the archive window lists them: lines without
// their quotes sorted with letter case ignored. Empty when there is no file.
std::vector<ArchiveRecord> ReadArchive(const std::string& path);
// False (with the reason) when the file could not be written; the archive
// is then as it was.
bool AppendArchiveRecord(const std::string& path, const ArchiveRecord& record, std::string* error);
bool RewriteArchive(const std::string& path, const std::vector<ArchiveRecord>& records,
                    std::string* error);

}  // namespace brenvox::nerbal
