// A realistic data folder written through the stores: three projects, each with wiki pages (one a
// child page), meeting notes, actors, standups, deadlines, topics with links and description
// nodes, threads and messages, plus tasks, statuses, task groups and reminders. Content trees
// carry rich text with quotes, markup characters and non-ASCII text. Written with a clock that
// starts at 2024-03-04T09:15:00+01:00 and steps 1.5 s per reading and ids counting up from 1, it
// gives exactly the files of tests/data/workspace, which other tests may copy as a realistic
// data folder.
#pragma once

#include <expected>
#include <memory>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/actor.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store::testing {

// Every record of the workspace as the stores last wrote it.
struct Workspace {
  std::vector<domain::Project> projects;
  std::vector<domain::WikiPage> wiki_pages;
  std::vector<domain::MeetingNote> meetings;
  std::vector<domain::Actor> actors;
  std::vector<domain::Standup> standups;
  std::vector<domain::Deadline> deadlines;
  std::vector<domain::Topic> topics;
  std::vector<domain::Thread> threads;
  std::vector<domain::Message> messages;
  std::vector<domain::Task> tasks;
  std::vector<domain::Status> statuses;
  std::vector<domain::TaskGroup> task_groups;
  std::vector<domain::Reminder> reminders;
};

// Returns the clock the workspace is written with.
std::shared_ptr<clock::FixedClock> workspace_clock();

// Writes the workspace through `stores` (opened with workspace_clock() and fresh sequential ids
// for the files of tests/data/workspace) and returns what was written.
std::expected<Workspace, StoreError> write_workspace(const Stores& stores);

// The stored copy of the workspace's files.
inline constexpr const char* kWorkspaceFixture = TESSEL_TEST_DATA_DIR "/workspace";

}  // namespace tessel::store::testing
