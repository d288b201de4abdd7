// The code tables of a work area and the key that keeps each one's codes
// unique: a work area is made with these keys, tavrel-admin adds them to an
// older one, and the forms that insert or delete a code read here which
// table holds it and which rows use it. Read-only data, for anyone.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>
#include <string_view>

namespace tavrel::schema {

// Rows of another table that hold a code: a code they use is not deleted.
// Listed for the tables whose forms delete by a numeric code.
struct CodeUse {
  std::string_view table;
  std::string_view column;
  std::string_view what;  // the rows, in Italian and plural ("clienti")
};

struct CodeKey {
  std::string_view table;
  std::string_view column;
  std::string_view key;  // the key's name in the work area
  std::span<const CodeUse> uses;
};

namespace code_uses {
inline constexpr std::array<CodeUse, 1> kStreets{{{"ana__ute", "ut_sito", "clienti"}}};
inline constexpr std::array<CodeUse, 1> kBillItems{{{"mov__bol", "blcodvo", "righe di bolletta"}}};
inline constexpr std::array<CodeUse, 1> kPeriods{{{"testboll", "bl_mese", "bollette"}}};
}  // namespace code_uses

inline constexpr std::array<CodeKey, 15> kCodeKeys{{
    {"ana__com", "cocodic", "ana_com_unique_code", {}},
    {"ana__str", "stcodic", "ana_str_unique_code", code_uses::kStreets},
    {"tabiva", "codice", "tabiva_unique_code", {}},
    {"codvo", "codice", "codvo_unique_code", code_uses::kBillItems},
    {"perio", "codice", "perio_unique_code", code_uses::kPeriods},
    {"rate", "codice", "rate_unique_code", {}},
    {"giri", "codice", "giri_unique_code", {}},
    {"banche", "codice", "banche_unique_code", {}},
    {"fabbrica", "codice", "fabbrica_unique_code", {}},
    {"cnmovcau", "cncodcau", "cnmovcau_unique_code", {}},
    {"nazioni", "codistat", "nazioni_unique_code", {}},
    {"tipo", "codice", "tipo_unique_code", {}},
    {"operatori", "codice", "operatori_unique_code", {}},
    {"caucon", "codice", "caucon_unique_code", {}},
    {"eventi", "codice", "eventi_unique_code", {}},
}};

// The key of a column named "TABLE.COLUMN" in any case; nullptr when the
// column is no code table's code.
inline const CodeKey* find_code_key(std::string_view column) {
  const auto same = [](std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
  };
  const auto dot = column.find('.');
  if (dot == std::string_view::npos) return nullptr;
  for (const CodeKey& key : kCodeKeys)
    if (same(column.substr(0, dot), key.table) && same(column.substr(dot + 1), key.column)) return &key;
  return nullptr;
}

// "create unique KEY on TABLE.COLUMN;"
inline std::string create_code_key(const CodeKey& key) {
  return "create unique " + std::string(key.key) + " on " + std::string(key.table) + "." + std::string(key.column) +
         ";";
}

}  // namespace tavrel::schema
