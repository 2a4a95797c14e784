// Writing and reading small data folders for the migration tests.
#pragma once

#include <map>
#include <string>

namespace tessel::migration::testing {

// Every file under `folder` by relative path with its content; folders, links and the folders a
// restore replaced (still being removed) left out.
std::map<std::string, std::string> files_of(const std::string& folder);

}  // namespace tessel::migration::testing
