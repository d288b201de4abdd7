// A single pass over the SQL text that copies quoted and commented spans
// whole and numbers the "?" found between them.
#include "dataserver/store/postgresql/placeholders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dataserver::postgresql {

namespace {

constexpr std::size_t kNumberDigitsMax = 5;

bool is_tag_char(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || u >= 0x80 || (!first && std::isdigit(u));
}

// The end (one past) of the span that starts at i, or i when no quoted or
// commented span starts there. An unterminated span runs to the end.
std::size_t skip_span(std::string_view sql, std::size_t i) {
  const std::size_t n = sql.size();
  const char c = sql[i];
  const auto quoted = [&](std::size_t open, char quote, bool backslash) {
    std::size_t j = open + 1;
    while (j < n) {
      if (backslash && sql[j] == '\\') {
        j += 2;
      } else if (sql[j] == quote) {
        if (j + 1 < n && sql[j + 1] == quote) j += 2;  // a doubled quote stands for itself
        else return j + 1;
      } else {
        ++j;
      }
    }
    return n;
  };
  if (c == '\'') return quoted(i, '\'', false);
  if (c == '"') return quoted(i, '"', false);
  if ((c == 'E' || c == 'e') && i + 1 < n && sql[i + 1] == '\'' &&
      (i == 0 || !is_tag_char(sql[i - 1], false)))
    return quoted(i + 1, '\'', true);
  if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
    const std::size_t end = sql.find('\n', i);
    return end == std::string_view::npos ? n : end + 1;
  }
  if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
    int depth = 0;
    std::size_t j = i;
    while (j + 1 < n) {
      if (sql[j] == '/' && sql[j + 1] == '*') {
        ++depth;
        j += 2;
      } else if (sql[j] == '*' && sql[j + 1] == '/') {
        j += 2;
        if (--depth == 0) return j;
      } else {
        ++j;
      }
    }
    return n;
  }
  if (c == '$' && (i == 0 || !is_tag_char(sql[i - 1], false))) {
    // $tag$ ... $tag$, the tag empty or an identifier; "$1" is a parameter.
    std::size_t j = i + 1;
    while (j < n && is_tag_char(sql[j], j == i + 1)) ++j;
    if (j >= n || sql[j] != '$') return i;
    const std::string_view tag = sql.substr(i, j - i + 1);
    const std::size_t close = sql.find(tag, j + 1);
    return close == std::string_view::npos ? n : close + tag.size();
  }
  return i;
}

}  // namespace

NumberedSql number_placeholders(std::string_view sql) {
  NumberedSql out;
  out.text.reserve(sql.size() + 16);
  // The end of a parameter number after "?" or "$" at `at` (at + 1 when
  // there is none); longer numbers than any statement holds are not one.
  const auto number_end_after = [&](std::size_t at) {
    std::size_t end = at + 1;
    while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
    return end - at - 1 <= kNumberDigitsMax ? end : at + 1;
  };
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t end = skip_span(sql, i);
    if (end > i) {
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (sql[i] == '?' ||
               (sql[i] == '$' && (i == 0 || !is_tag_char(sql[i - 1], false)) && number_end_after(i) > i + 1)) {
      const std::size_t number_end = number_end_after(i);
      int number = ++out.parameters;
      if (number_end > i + 1) {
        number = std::atoi(std::string(sql.substr(i + 1, number_end - i - 1)).c_str());
        out.parameters = std::max(out.parameters - 1, number);
      }
      out.text += '$';
      out.text += std::to_string(number);
      i = number_end;
    } else {
      out.text += sql[i++];
    }
  }
  return out;
}

}  // namespace dataserver::postgresql
