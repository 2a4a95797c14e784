// The attachment commands: store a file sent by the page or chosen with the picker, reach a stored
// file as a path or a data URL, list and delete attachments, and keep the references records hold
// on them.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::attachments {

void upload_attachment(CommandRequest request);
void pick_and_upload_attachment(CommandRequest request);
void get_attachment_data_url(CommandRequest request);
void get_attachment_path(CommandRequest request);
void delete_attachment(CommandRequest request);
void list_attachments(CommandRequest request);
void add_attachment_reference(CommandRequest request);
void remove_attachment_reference(CommandRequest request);
void count_attachment_references(CommandRequest request);
void list_attachment_references(CommandRequest request);

}  // namespace tessel::commands::attachments
