#include "tessel/dto/data.hpp"

#include <type_traits>

#include "tessel/base/expected.hpp"

namespace tessel::dto::data {

std::string MigrationEventDto::json() const {
  // An event holds only texts and whole numbers, which always have a JSON form; like an answer it
  // is written as an ordinary JSON writer writes it.
  return gocompat::json::to_vec_plain_compact(*this).value_or(std::string());
}

WriteResult write_value(Compact& compact, const MigrationEventDto& event) {
  gocompat::json::Struct object = compact.write_struct();
  TESSEL_TRY_VOID(object.field("name", Text(std::string(event.name()))));
  TESSEL_TRY_VOID(std::visit(
      [&object](const auto& kind) -> WriteResult {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, MigrationEventDto::Start>) {
          return {};
        } else if constexpr (std::is_same_v<Kind, MigrationEventDto::BackedUp>) {
          return object.field("payload", kind.archive_path);
        } else if constexpr (std::is_same_v<Kind, MigrationEventDto::Progress>) {
          return object.field("payload", kind.step);
        } else if constexpr (std::is_same_v<Kind, MigrationEventDto::Done>) {
          return object.field("payload", kind.version);
        } else {
          return object.field("payload", kind.message);
        }
      },
      event.event));
  return object.end();
}

}  // namespace tessel::dto::data
