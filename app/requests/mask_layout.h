// A job's face of the request mask as data: the caption and size, every
// control the job shows with what it changes of the design (place, caption,
// tooltip, type, lookup, range, presets), the tab order and the lists'
// items. Applying a layout hides every control it does not name, so a
// layout states the whole visible face of its job and nothing else.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"

namespace tavrel::requests {

// One control of the mask: Codice(i), Fendrix1(i), or a single control
// (List1, List2, Check1, Label1, Label2) with no index.
struct MaskControl {
  std::string_view name{};
  int index = brenvox::forms::kNoIndex;
  friend bool operator==(const MaskControl&, const MaskControl&) = default;
};

inline MaskControl label(int index) { return {"Codice", index}; }
inline MaskControl field(int index) { return {"Fendrix1", index}; }
inline constexpr MaskControl kList1{"List1"};
inline constexpr MaskControl kList2{"List2"};
inline constexpr MaskControl kCheck1{"Check1"};
inline constexpr MaskControl kLabel1{"Label1"};
inline constexpr MaskControl kLabel2{"Label2"};

// The input types of a field.
namespace field_type {
inline constexpr int kText = 0;
inline constexpr int kDate = 1;
inline constexpr int kNumber = 2;
}  // namespace field_type

// What a layout changes of a field's binding; an unset member keeps the
// design's.
struct FieldBinding {
  std::optional<int> tipo{};
  std::optional<int> lunghezza{};
  std::optional<int> decimali{};
  std::optional<std::string_view> range{};
  std::optional<std::string_view> picture{};
  // The lookup's code and description columns, set together.
  std::optional<std::string_view> codice{};
  std::optional<std::string_view> decodifica{};
  std::optional<std::string_view> default_text{};
  std::optional<int> perc_stat{};
  std::optional<bool> obbligatorio{};
  // Whether the number names something (a year, a code) or counts it.
  std::optional<bool> identifier{};
  // A text written into the field while the form loads.
  std::optional<std::string_view> input{};
};

// One control the layout shows, and what it changes besides.
struct ShownControl {
  MaskControl control{};
  std::optional<std::string_view> caption{};
  std::optional<int> left{};
  std::optional<int> top{};
  std::optional<int> width{};
  std::optional<int> height{};
  std::optional<std::string_view> tooltip{};
  std::optional<brenvox::forms::Alignment> alignment{};
  bool enabled = true;
  FieldBinding binding{};
};

// A list's entries in order and which of them start ticked.
struct ListItems {
  std::vector<std::string_view> items{};
  std::vector<int> ticked{};
};

struct MaskLayout {
  // Empty keeps the design's "Maschera Selezione ".
  std::string_view caption{};
  // Outer size in twips; 0 keeps the design's.
  int width = 0;
  int height = 0;
  std::vector<ShownControl> shown{};
  // The tab stops in the order Tab visits them; every other control is
  // no tab stop.
  std::vector<MaskControl> tab_order{};
  ListItems list1{};
  ListItems list2{};
  // The help panel's text, pieces joined without separator.
  std::vector<std::string_view> label1_text{};
  // The banner that tells where the result is sent: this text followed by
  // the operator's e-mail address.
  std::optional<std::string_view> label2_mail_prefix{};
};

}  // namespace tavrel::requests
