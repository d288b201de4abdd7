// A control's members by name, for the forms' late-bound calls: each
// property and method with its dispatch number, reached by its name in any
// letter case. Values cross as forms' values and are converted to the
// member's own type on the way in; a value that does not convert is refused
// as the call's failure, never guessed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/common/form_value.h"

namespace brenvox::controls {

template <class Control>
struct Member {
  int dispid = 0;
  std::string_view name;
  // A property has get and put; a method has call and its argument count.
  // A put answers false and a call nullopt for arguments of no use to them.
  std::function<FormValue(Control&)> get;
  std::function<bool(Control&, const FormValue&)> put;
  std::function<std::optional<FormValue>(Control&, std::span<const FormValue>)> call;
  std::size_t arguments = 0;
};

template <class Control>
class MemberTable {
 public:
  explicit MemberTable(std::vector<Member<Control>> members) : members_(std::move(members)) {}

  const Member<Control>* find(std::string_view name) const {
    for (const Member<Control>& m : members_) {
      if (same_name(m.name, name)) return &m;
    }
    return nullptr;
  }
  const Member<Control>* find(int dispid) const {
    for (const Member<Control>& m : members_) {
      if (m.dispid == dispid) return &m;
    }
    return nullptr;
  }
  const std::vector<Member<Control>>& members() const { return members_; }

  // nullopt: no such property.
  std::optional<FormValue> get(Control& control, std::string_view name) const {
    const Member<Control>* m = find(name);
    if (!m || !m->get) return std::nullopt;
    return m->get(control);
  }
  // False: no such property, or a value of no use to it.
  bool put(Control& control, std::string_view name, const FormValue& value) const {
    const Member<Control>* m = find(name);
    return m && m->put && m->put(control, value);
  }
  // nullopt: no such method, another number of arguments or arguments the
  // method refuses. A method without a result answers Empty.
  std::optional<FormValue> call(Control& control, std::string_view name, std::span<const FormValue> args = {}) const {
    const Member<Control>* m = find(name);
    if (!m || !m->call || args.size() != m->arguments) return std::nullopt;
    return m->call(control, args);
  }

 private:
  static bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }
  std::vector<Member<Control>> members_;
};

// A value as an integer member's argument: its number rounded to the
// nearest, ties to even, within [low, high]; nullopt otherwise.
std::optional<std::int32_t> integer_argument(const FormValue& value, std::int32_t low, std::int32_t high);

}  // namespace brenvox::controls
