// Projects for the command tests: records kept in a project's folder are created only under a
// project that exists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/app_state.hpp"

namespace tessel::testing {

// Stores a project of the id `id`, named as its id, drawing no id from the state's source.
inline void store_project(const state::AppState& state, std::string id) {
  domain::Project project;
  project.id = std::move(id);
  project.name = project.id;
  const auto made = state.services().repositories().projects().create(std::move(project));
  ASSERT_TRUE(made.has_value()) << made.error().display();
}

}  // namespace tessel::testing
