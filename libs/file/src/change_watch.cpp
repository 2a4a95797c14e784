/*
 * Gives a file system without its own change watching a null watch.
 */
#include "tessel/file/change_watch.hpp"

namespace tessel::file {

std::unique_ptr<ChangeWatch> FileSystem::watch_changes() { return nullptr; }

}  // namespace tessel::file
