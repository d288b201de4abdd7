/*
 * Finds a field's naming words by scoring the labels on its form and keeping the lowest score. A
 * label counts only if it is visible, shares the field's container and still has words once its
 * mnemonic, blanks and colons are gone. The tooltip is read only when no label qualifies.
 */
#include "controls/inputfield/field_label.h"

#include <cstdlib>
#include <optional>
#include <limits>

#include "controls/inputfield/input_field.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace brenvox::fendrix {

namespace {

// How far a label may stand from its field, in twips.
constexpr int kAboveReach = 400;
constexpr int kLeftReach = 3000;
constexpr int kTouch = 60;

// The distance of a label that names the field, or none.
std::optional<int> distance(const forms::Rect& label, const forms::Rect& field) {
  const int label_right = label.left + label.width;
  const int label_bottom = label.top + label.height;
  const bool overlaps_across = label.left < field.left + field.width && label_right > field.left;
  const bool overlaps_down = label.top < field.top + field.height && label_bottom > field.top;
  // The label's bottom may reach 60 twips into the field or end 400 above it. Its score adds the
  // offset of the left edges: a gap of 20 and an offset of 100 make 120, so an aligned label wins
  // over a shifted one.
  if (overlaps_across && label_bottom <= field.top + kTouch && label_bottom >= field.top - kAboveReach) {
    return std::abs(field.top - label_bottom) + std::abs(field.left - label.left);
  }
  if (overlaps_down && label_right <= field.left + kTouch && label_right >= field.left - kLeftReach) {
    return std::abs(field.left - label_right);
  }
  return std::nullopt;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::string field_label(const InputField& field) {
  const forms::Label* nearest = nullptr;
  int best = std::numeric_limits<int>::max();
  for (const auto& control : field.form().controls()) {
    const auto* label = dynamic_cast<const forms::Label*>(control.get());
    if (!label || !label->visible() || label->container() != field.container()) continue;
    if (trimmed(forms::without_mnemonic(label->caption())).empty()) continue;
    // The strict comparison keeps the earlier control when two labels score the same.
    if (auto d = distance(label->bounds(), field.bounds()); d && *d < best) {
      best = *d;
      nearest = label;
    }
  }
  if (nearest) return trimmed(forms::without_mnemonic(nearest->caption()));
  return trimmed(field.tooltip());
}

}  // namespace brenvox::fendrix
