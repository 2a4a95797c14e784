// The topic commands: list, read, create, change and delete topics, close and reopen them, set
// their resolution, add and remove their links and save their description document.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::topics {

void list_topics(CommandRequest request);
void get_topic(CommandRequest request);
void create_topic(CommandRequest request);
void update_topic(CommandRequest request);
void delete_topic(CommandRequest request);
void close_topic(CommandRequest request);
void reopen_topic(CommandRequest request);
void set_topic_resolution(CommandRequest request);
void add_topic_link(CommandRequest request);
void remove_topic_link(CommandRequest request);
void save_topic_description_nodes(CommandRequest request);

}  // namespace tessel::commands::topics
