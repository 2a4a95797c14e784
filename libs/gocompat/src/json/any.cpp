#include "tessel/gocompat/json/any.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/internal/inline_vector.hpp"
#include "tessel/gocompat/json/number.hpp"

namespace tessel::gocompat::json {

using internal::InlineVector;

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
        to->value_.emplace<internal::AnyText>(std::get<internal::AnyText>(from->value_));
        break;
      case GoAny::Kind::Array: {
        const GoAny::Array& elements = std::get<GoAny::Array>(from->value_);
        GoAny::Array& copies = to->value_.emplace<GoAny::Array>(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
          work.emplace_back(&elements[i], &copies[i]);
        break;
      }
      case GoAny::Kind::Object: {
        const GoAny::Object& members = std::get<GoAny::Object>(from->value_);
        GoAny::Object& copies = to->value_.emplace<GoAny::Object>();
        // Room for all at once: the copies taken below never move.
        copies.reserve(members.size());
        for (const auto& [key, member] : members) {
          work.emplace_back(&member, &copies.try_emplace(key).first->second);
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

// Sets values read from a scanned tree in place, with no temporary value moved in.
struct AnyBuilder {
  // Sets `target`, which is null, to the value of a scanned scalar (not an array or object).
  static std::expected<void, Error> read_scalar(Raw raw, GoAny& target) {
    switch (raw.kind()) {
      case RawKind::Bool:
        target.value_.emplace<bool>(raw.bool_value());
        break;
      case RawKind::Number: {
        std::expected<double, Error> number = parse_float(raw.slice(), kTargetFloat64);
        if (!number) return std::unexpected(std::move(number).error());
        target.value_.emplace<double>(*number);
        break;
      }
      case RawKind::String:
        if (raw.is_plain_string()) {
          target.value_.emplace<internal::AnyText>(raw.string_body());
        } else {
          target.value_.emplace<internal::AnyText>(unquote(raw.string_body()));
        }
        break;
      default:
        break;
    }
    return {};
  }

  // Makes `target`, which is null, an empty array or object with room for what `raw` holds.
  static void open_container(Raw raw, GoAny& target) {
    if (raw.kind() == RawKind::Array) {
      target.value_.emplace<GoAny::Array>(raw.size());
    } else {
      target.value_.emplace<GoAny::Object>().reserve(raw.size());
    }
  }

  // The slot of a new member with `key` at the end of `members`. Keys of stored objects come in
  // byte order, so appending keeps the order; once a key comes out of order (or repeats),
  // `unordered` is set, and the object must be put in order when it is complete.
  static GoAny& member_slot(GoAny::Object& members, Raw key, bool& unordered) {
    if (key.is_plain_string()) return members.append_unordered(key.string_body(), unordered);
    return members.append_unordered(string_text(key), unordered);
  }
};

namespace {

bool is_container(Raw raw) { return raw.kind() == RawKind::Array || raw.kind() == RawKind::Object; }

}  // namespace

std::expected<GoAny, Error> any_from_raw(Raw value) {
  GoAny root;
  if (!is_container(value)) {
    TESSEL_TRY_VOID(AnyBuilder::read_scalar(value, root));
    return root;
  }
  // The open containers, outermost first, each with the value it fills and how many of its
  // elements or members are read, and whether its members came out of order. Values are read in
  // document order, each container in full before its next sibling. Every member is appended to
  // its object, which has room for all of them, so no slot moves while it is being filled; an
  // object whose keys came out of order or repeated is sorted when complete, and of a repeated
  // key the value read last stays.
  struct Open {
    Raw raw;
    GoAny* target;
    std::size_t read;
    bool unordered;
  };
  InlineVector<Open, 32> open;
  AnyBuilder::open_container(value, root);
  open.push_back({value, &root, 0, false});
  while (!open.empty()) {
    Open& top = open.back();
    if (top.read == top.raw.size()) {
      // Complete: no slot inside it is still being filled, so its members may move.
      if (top.unordered) top.target->as_object()->restore_order();
      open.pop_back();
      continue;
    }
    const std::size_t index = top.read++;
    GoAny* slot;
    Raw child = top.raw;
    if (GoAny::Array* elements = top.target->as_array()) {
      child = top.raw.element(index);
      slot = &(*elements)[index];
    } else {
      child = top.raw.member_value(index);
      slot = &AnyBuilder::member_slot(*top.target->as_object(), top.raw.member_key(index),
                                      top.unordered);
    }
    if (!is_container(child)) {
      TESSEL_TRY_VOID(AnyBuilder::read_scalar(child, *slot));
      continue;
    }
    AnyBuilder::open_container(child, *slot);
    open.push_back({child, slot, 0, false});
  }
  return root;
}

WriteResult ValueWriter<GoAny>::write(Compact& compact, const GoAny& value) {
  // An open container, the writer of what it holds and how far it has been written.
  struct Open {
    const GoAny* container;
    Compact inner;
    std::size_t written;
  };
  InlineVector<Open, 16> open;
  Compact writer = compact;
  const GoAny* current = &value;
  while (current != nullptr) {
    switch (current->kind()) {
      case GoAny::Kind::Null:
        writer.write_null();
        break;
      case GoAny::Kind::Bool:
        writer.write_bool(*current->as_bool());
        break;
      case GoAny::Kind::Number:
        if (WriteResult result = writer.write_f64(*current->as_number()); !result) return result;
        break;
      case GoAny::Kind::String:
        writer.write_str(*current->as_string());
        break;
      case GoAny::Kind::Array:
        writer.output().push_back('[');
        open.push_back({current, writer.inner(), 0});
        break;
      case GoAny::Kind::Object:
        writer.output().push_back('{');
        open.push_back({current, writer.inner(), 0});
        break;
    }
    current = nullptr;
    while (current == nullptr && !open.empty()) {
      Open& top = open.back();
      if (const GoAny::Array* elements = top.container->as_array()) {
        if (top.written == elements->size()) {
          top.inner.end_container(']', elements->empty());
          open.pop_back();
          continue;
        }
        top.inner.begin_item(top.written == 0);
        current = &(*elements)[top.written++];
      } else {
        const GoAny::Object& members = *top.container->as_object();
        if (top.written == members.size()) {
          top.inner.end_container('}', members.empty());
          open.pop_back();
          continue;
        }
        const auto& [key, member] = *(members.begin() + static_cast<std::ptrdiff_t>(top.written));
        top.inner.begin_item(top.written == 0);
        top.inner.write_key(key);
        current = &member;
        ++top.written;
      }
      writer = top.inner;
    }
  }
  return {};
}

}  // namespace tessel::gocompat::json
