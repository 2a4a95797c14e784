/*
 * Holds the table that ties the topic command names to the topics_api functions.
 */
#include "commands/topics/topics_commands.hpp"

#include <span>

#include "commands/topics/topics_api.hpp"

namespace tessel::commands::topics {

std::span<const CommandDeclaration> commands() {
  // Names are matched to parameters by position after the state, so add_link's topic_id,
  // resource_id, resource_type and resource_title appear here in that order. Those parameters are
  // all strings, so a swapped pair would still compile. The static array outlives the call, which
  // the returned span relies on.
  static constexpr CommandDeclaration kCommands[] = {
      command<&topics_api::list>("list_topics", {"projectId"}),
      command<&topics_api::get>("get_topic", {"id"}),
      command<&topics_api::create>("create_topic", {"projectId", "name", "description"}),
      command<&topics_api::update>("update_topic", {"id", "name", "description"}),
      command<&topics_api::delete_>("delete_topic", {"id"}),
      command<&topics_api::close>("close_topic", {"id", "resolution"}),
      command<&topics_api::reopen>("reopen_topic", {"id"}),
      command<&topics_api::set_resolution>("set_topic_resolution", {"id", "resolution"}),
      command<&topics_api::add_link>("add_topic_link",
                                     {"topicId", "resourceId", "resourceType", "resourceTitle"}),
      command<&topics_api::remove_link>("remove_topic_link", {"topicId", "linkId"}),
      command<&topics_api::save_description_nodes>("save_topic_description_nodes",
                                                   {"topicId", "nodesJson"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::topics
