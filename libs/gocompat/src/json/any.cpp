#include "tessel/gocompat/json/any.hpp"

#include <utility>

#include "tessel/gocompat/json/number.hpp"

namespace tessel::gocompat::json {
namespace {

bool has_children(const GoAny& value) {
  if (const GoAny::Array* elements = value.as_array()) return !elements->empty();
  if (const GoAny::Object* members = value.as_object()) return !members->empty();
  return false;
}

// Moves the children of `value` that have children of their own onto `work` and empties it.
void take_children(GoAny& value, std::vector<GoAny>& work) {
  if (GoAny::Array* elements = value.as_array()) {
    for (GoAny& element : *elements) {
      if (has_children(element)) work.push_back(std::move(element));
    }
    elements->clear();
  } else if (GoAny::Object* members = value.as_object()) {
    for (auto& [key, member] : *members) {
      if (has_children(member)) work.push_back(std::move(member));
    }
    members->clear();
  }
}

}  // namespace

GoAny GoAny::deep_copy(const GoAny& source) {
  GoAny root;
  std::vector<std::pair<const GoAny*, GoAny*>> work{{&source, &root}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    switch (from->kind()) {
      case GoAny::Kind::Null:
        break;
      case GoAny::Kind::Bool:
        to->value_.emplace<bool>(std::get<bool>(from->value_));
        break;
      case GoAny::Kind::Number:
        to->value_.emplace<double>(std::get<double>(from->value_));
        break;
      case GoAny::Kind::String:
        to->value_.emplace<std::string>(std::get<std::string>(from->value_));
        break;
      case GoAny::Kind::Array: {
        const GoAny::Array& elements = std::get<GoAny::Array>(from->value_);
        GoAny::Array& copies = to->value_.emplace<GoAny::Array>(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
          work.emplace_back(&elements[i], &copies[i]);
        break;
      }
      case GoAny::Kind::Object: {
        GoAny::Object& copies = to->value_.emplace<GoAny::Object>();
        for (const auto& [key, member] : std::get<GoAny::Object>(from->value_)) {
          auto copy = copies.emplace_hint(copies.end(), key, GoAny());
          work.emplace_back(&member, &copy->second);
        }
        break;
      }
    }
  }
  return root;
}

GoAny::GoAny(const GoAny& other) : GoAny(deep_copy(other)) {}

GoAny& GoAny::operator=(const GoAny& other) {
  if (this != &other) *this = deep_copy(other);
  return *this;
}

GoAny::~GoAny() {
  if (!has_children(*this)) return;
  std::vector<GoAny> work;
  take_children(*this, work);
  while (!work.empty()) {
    GoAny value = std::move(work.back());
    work.pop_back();
    take_children(value, work);
  }
}

std::optional<bool> GoAny::as_bool() const {
  if (const bool* value = std::get_if<bool>(&value_)) return *value;
  return std::nullopt;
}

std::optional<double> GoAny::as_number() const {
  if (const double* value = std::get_if<double>(&value_)) return *value;
  return std::nullopt;
}

bool operator==(const GoAny& a, const GoAny& b) {
  std::vector<std::pair<const GoAny*, const GoAny*>> work{{&a, &b}};
  while (!work.empty()) {
    const auto [left, right] = work.back();
    work.pop_back();
    if (left->kind() != right->kind()) return false;
    switch (left->kind()) {
      case GoAny::Kind::Null:
        break;
      case GoAny::Kind::Bool:
        if (*left->as_bool() != *right->as_bool()) return false;
        break;
      case GoAny::Kind::Number:
        if (*left->as_number() != *right->as_number()) return false;
        break;
      case GoAny::Kind::String:
        if (*left->as_string() != *right->as_string()) return false;
        break;
      case GoAny::Kind::Array: {
        const GoAny::Array& left_elements = *left->as_array();
        const GoAny::Array& right_elements = *right->as_array();
        if (left_elements.size() != right_elements.size()) return false;
        for (std::size_t i = 0; i < left_elements.size(); ++i) {
          work.emplace_back(&left_elements[i], &right_elements[i]);
        }
        break;
      }
      case GoAny::Kind::Object: {
        const GoAny::Object& left_members = *left->as_object();
        const GoAny::Object& right_members = *right->as_object();
        if (left_members.size() != right_members.size()) return false;
        for (auto l = left_members.begin(), r = right_members.begin(); l != left_members.end();
             ++l, ++r) {
          if (l->first != r->first) return false;
          work.emplace_back(&l->second, &r->second);
        }
        break;
      }
    }
  }
  return true;
}

std::expected<GoAny, Error> any_from_raw(Raw value) {
  // One scanned value still to read, and where its result goes: `target`, or for an object
  // member the slot of its key in `object`, found only when the member is read so that a later
  // duplicate replaces the value of an earlier one that has been read in full.
  struct Pending {
    Raw value;
    GoAny* target;
    GoAny::Object* object;
    std::optional<Raw> key;
  };
  GoAny root;
  std::vector<Pending> work{{value, &root, nullptr, std::nullopt}};
  while (!work.empty()) {
    Pending pending = work.back();
    work.pop_back();
    GoAny* target = pending.target;
    if (pending.object != nullptr) {
      auto [slot, inserted] = pending.object->try_emplace(unquote(pending.key->string_body()));
      if (!inserted) slot->second = GoAny();
      target = &slot->second;
    }
    const Raw& raw = pending.value;
    switch (raw.kind()) {
      case RawKind::Null:
        break;
      case RawKind::Bool:
        *target = GoAny::boolean(raw.bool_value());
        break;
      case RawKind::Number: {
        std::expected<double, Error> number = parse_float(raw.slice(), kTargetFloat64);
        if (!number) return std::unexpected(std::move(number).error());
        *target = GoAny::number(*number);
        break;
      }
      case RawKind::String:
        *target = GoAny::string(unquote(raw.string_body()));
        break;
      case RawKind::Array: {
        *target = GoAny::array(GoAny::Array(raw.size()));
        GoAny::Array& elements = *target->as_array();
        for (std::size_t i = raw.size(); i > 0; --i) {
          work.push_back({raw.element(i - 1), &elements[i - 1], nullptr, std::nullopt});
        }
        break;
      }
      case RawKind::Object: {
        *target = GoAny::object();
        GoAny::Object* members = target->as_object();
        for (std::size_t i = raw.size(); i > 0; --i) {
          work.push_back({raw.member_value(i - 1), nullptr, members, raw.member_key(i - 1)});
        }
        break;
      }
    }
  }
  return root;
}

WriteResult ValueWriter<GoAny>::write(Compact& compact, const GoAny& value) {
  // An open container and how far it has been written.
  struct Open {
    const GoAny* container;
    std::size_t written;
    GoAny::Object::const_iterator next_member;
  };
  std::string& output = compact.output();
  std::vector<Open> open;
  const GoAny* current = &value;
  while (current != nullptr) {
    switch (current->kind()) {
      case GoAny::Kind::Null:
        compact.write_null();
        break;
      case GoAny::Kind::Bool:
        compact.write_bool(*current->as_bool());
        break;
      case GoAny::Kind::Number:
        if (WriteResult result = compact.write_f64(*current->as_number()); !result) return result;
        break;
      case GoAny::Kind::String:
        compact.write_str(*current->as_string());
        break;
      case GoAny::Kind::Array:
        output.push_back('[');
        open.push_back({current, 0, {}});
        break;
      case GoAny::Kind::Object:
        output.push_back('{');
        open.push_back({current, 0, current->as_object()->begin()});
        break;
    }
    current = nullptr;
    while (current == nullptr && !open.empty()) {
      Open& top = open.back();
      if (const GoAny::Array* elements = top.container->as_array()) {
        if (top.written == elements->size()) {
          output.push_back(']');
          open.pop_back();
          continue;
        }
        if (top.written > 0) output.push_back(',');
        current = &(*elements)[top.written++];
      } else {
        if (top.next_member == top.container->as_object()->end()) {
          output.push_back('}');
          open.pop_back();
          continue;
        }
        if (top.written > 0) output.push_back(',');
        push_string(output, top.next_member->first);
        output.push_back(':');
        current = &top.next_member->second;
        ++top.next_member;
        ++top.written;
      }
    }
  }
  return {};
}

}  // namespace tessel::gocompat::json
