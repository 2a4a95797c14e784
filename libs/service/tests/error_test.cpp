/*
 * Checks the text a service error shows for its own cases, for a wrapped store error or refusal,
 * and for a failed file operation.
 */
#include "tessel/service/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tessel::service {
namespace {

TEST(ServiceError, DisplaysEachCaseWithItsText) {
  EXPECT_EQ(ServiceError::invalid("title cannot be empty").display(), "title cannot be empty");
  EXPECT_EQ(ServiceError::unknown_context_type("widget").display(), "unknown context type: widget");
  EXPECT_EQ(ServiceError::null_node(domain::ContextType::kTask, "t1").display(),
            "the nodes of task t1 hold a null entry");
  EXPECT_EQ(ServiceError(store::StoreError::not_found()).display(), "not found");
  EXPECT_EQ(ServiceError(store::StoreError::refused(domain::Refusal("a standup belongs to a "
                                                                    "project")))
                .display(),
            "a standup belongs to a project");
  // The byte 0xFF is never valid UTF-8, so the path shows U+FFFD in its place. The words after it
  // come from the error code alone.
  EXPECT_EQ(ServiceError::io("/pictures/a\xFF.png", file::OsError::from_code(ENOENT)).display(),
            "/pictures/a\uFFFD.png: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessel::service
