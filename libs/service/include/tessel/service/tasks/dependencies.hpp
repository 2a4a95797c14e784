// The blockers of a task ("dependsOn": the ids of the tasks it waits for) and the rule that they
// never form a circle: a new blocker is refused when the task is already among the blocker's own
// blockers, directly or further up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::service::tasks {

// Returns the blockers of the task `id`, or none when that task cannot be read.
using BlockersOf = std::function<std::optional<std::vector<std::string>>(const std::string& id)>;

// Returns whether making `blocker_id` a blocker of `task_id` would close a circle. Walks the
// blockers breadth first from `blocker_id`, reading each task once; a task that cannot be read
// (an id left behind by a deleted task) ends that branch of the walk.
[[nodiscard]] bool would_close_circle(std::string_view task_id, std::string_view blocker_id,
                                      const BlockersOf& blockers_of);

// Removes every entry equal to `blocker_id`, keeping the others in order; returns whether any was
// removed.
bool remove_blocker(std::vector<std::string>& depends_on, std::string_view blocker_id);

}  // namespace tessel::service::tasks
