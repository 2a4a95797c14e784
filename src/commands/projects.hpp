// The project commands: list, create, rename and delete a project, choose or clear its image,
// set its deadline and the sections it shows.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::projects {

void list_projects(CommandRequest request);
void create_project(CommandRequest request);
void rename_project(CommandRequest request);
void pick_and_set_project_image(CommandRequest request);
void clear_project_image(CommandRequest request);
void set_project_deadline(CommandRequest request);
void set_project_sections(CommandRequest request);
void delete_project(CommandRequest request);

}  // namespace tessel::commands::projects
