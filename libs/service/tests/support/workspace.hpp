// A data folder for one service test: the real stores over a fresh temporary folder, a clock
// standing still at a set instant (moved with `clock->set`) and ids counting up from 1, and the
// service container over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/service/services.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service::testing {

using time::GoTime;

using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;

// Returns the instant `seconds` after the Unix epoch, written with offset zero.
inline GoTime at(std::int64_t seconds) { return GoTime{seconds, 0, 0}; }

// The first ids SequentialIds gives.
inline constexpr const char* kFirstId = "00000000-0000-4000-8000-000000000001";

// Returns the id SequentialIds gives as its `n`th.
std::string nth_id(int n);

struct Workspace {
  // Opens the stores over `file_system`, the real one unless a test injects failures.
  explicit Workspace(file::FileSystem& file_system = file::posix_file_system());

  TempFolder folder;
  std::shared_ptr<clock::FixedClock> clock = std::make_shared<clock::FixedClock>(at(1'700'000'000));
  std::shared_ptr<ids::SequentialIds> ids = std::make_shared<ids::SequentialIds>();
  std::shared_ptr<const store::Repositories> repositories;
  Services services;

  // Returns the bytes of the file at `relative` inside the data folder, or "<missing>".
  std::string file(const std::string& relative) const;
  // Stores a project of the id `id`, drawing no id: records kept in a project's folder are made
  // only under a project that exists.
  void add_project(std::string id) const;
};

}  // namespace tessel::service::testing
