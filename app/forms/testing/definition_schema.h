// Checks a form definition against the work area's schema: every column a
// field binds (each master field's and detail editor's Nome, each lookup's
// Codice and Decodifica columns) must be a column of a table there.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/inputfield/input_field.h"
#include "platform/forms/application.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::master_data {

inline std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The schema's columns as "table.column", lower case: each "create table"
// line opens a table whose lines each start with a column, up to the line
// that closes it.
inline std::set<std::string> schema_columns(std::string_view script) {
  std::set<std::string> columns;
  std::istringstream lines{std::string(script)};
  std::string line, table;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first, second, third;
    words >> first >> second >> third;
    if (lower(first) == "create" && lower(second) == "table") {
      table = lower(third);
      continue;
    }
    if (table.empty()) continue;
    columns.insert(table + "." + lower(first));
    if (line.find(");") != std::string::npos) table.clear();
  }
  return columns;
}

// The columns a field binds, with where it names them.
inline std::vector<std::pair<std::string, std::string>> bound_columns(const brenvox::fendrix::InputField& field) {
  std::vector<std::pair<std::string, std::string>> out;
  if (field.nome().find('.') != std::string::npos) out.emplace_back("Nome", field.nome());
  for (const auto& [property, list] : {std::pair{"Codice", field.codice()}, {"Decodifica", field.decodifica()}}) {
    std::istringstream items(list);
    std::string column;
    while (std::getline(items, column, ',')) {
      // A blank written after a column's name is not part of it.
      column.erase(column.find_last_not_of(' ') + 1);
      if (!column.empty()) out.emplace_back(property, column);
    }
  }
  return out;
}

// Builds the form from its definition and lists every bound column the
// schema lacks.
inline std::vector<std::string> schema_problems(const brenvox::forms::FormDefinition& definition,
                                         const std::set<std::string>& schema) {
  brenvox::forms::HeadlessDriver driver{brenvox::forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  brenvox::forms::Application app{driver.services(), "Tavrel"};
  driver.attach(app);
  auto form = app.create<brenvox::forms::Form>(definition.name());
  definition.build(*form);
  std::vector<std::string> problems;
  for (const std::string_view array : {"Fendrix1", "Fendrix2"}) {
    for (brenvox::forms::Control* control : form->array(array)) {
      const auto& field = dynamic_cast<const brenvox::fendrix::InputField&>(*control);
      for (const auto& [property, column] : bound_columns(field)) {
        if (!schema.contains(lower(column))) {
          problems.push_back(definition.name() + " " + std::string(array) + "(" + std::to_string(field.index()) +
                             ") " + property + " " + column);
        }
      }
    }
  }
  return problems;
}

}  // namespace tavrel::master_data
