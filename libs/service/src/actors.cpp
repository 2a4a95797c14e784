/*
 * Reads, creates, changes and deletes the actors of a project. Reads and deletes pass straight to
 * the actor repository, while creating and updating first trim and check the name, before any
 * project hold or record edit begins, so a refused name leaves everything as it was. The last name
 * is trimmed too but may be empty.
 */
#include "tessel/service/actors.hpp"

#include <utility>

#include "existing_project.hpp"
#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/trim.hpp"

namespace tessel::service {

std::expected<std::vector<domain::Actor>, ServiceError> ActorService::list_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::Actor> actors,
             services_.repositories().actors().list_by_project(project_id));
  return actors;
}

std::expected<domain::Actor, ServiceError> ActorService::get_by_id(std::string_view id) const {
  TESSEL_TRY(domain::Actor actor, services_.repositories().actors().get_by_id(id));
  return actor;
}

std::expected<domain::Actor, ServiceError> ActorService::create(std::string_view project_id,
                                                                std::string_view name,
                                                                std::string_view last_name) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyName));
  // The hold is a named local, so it lasts until the function returns and still stands while the
  // actor is stored below.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  domain::Actor actor;
  actor.project_id = std::string(project_id);
  actor.name = std::move(trimmed);
  actor.last_name = std::string(trim_white_space(last_name));
  // The attributes start as an empty map rather than an absent one, the same value update writes
  // when it is given none.
  actor.attributes = domain::AttributeMap{};
  TESSEL_TRY(domain::Actor stored, services_.repositories().actors().create(std::move(actor)));
  return stored;
}

std::expected<void, ServiceError> ActorService::update(
    std::string_view id, std::string_view name, std::string_view last_name,
    std::optional<domain::AttributeMap> attributes) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyName));
  TESSEL_TRY_VOID(edit_record(
      services_, kLockKind, services_.repositories().actors(), id, [&](domain::Actor& actor) {
        // Moves out of the captured name, so this change is good for a single run.
        actor.name = std::move(trimmed);
        actor.last_name = std::string(trim_white_space(last_name));
        // Attributes are replaced as a whole: passing none clears the stored ones instead of
        // keeping them.
        actor.attributes = std::move(attributes).value_or(domain::AttributeMap{});
      }));
  return {};
}

std::expected<void, ServiceError> ActorService::delete_(std::string_view id) const {
  TESSEL_TRY_VOID(services_.repositories().actors().delete_(id));
  return {};
}

}  // namespace tessel::service
