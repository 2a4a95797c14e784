/*
 * Lists, creates, renames and deletes the wiki pages of a project, and passes store errors on to
 * the caller as ServiceError. Pages form a tree through parent_page_id, which decides both the
 * position of a new page and what a deletion takes with it. Creating works under a hold on the
 * project, while renaming and deleting lock single pages under the same kind of key.
 */
#include "tessel/service/wiki.hpp"

#include <algorithm>
#include <utility>

#include "existing_project.hpp"
#include "position_after.hpp"
#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/attachments.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/subtree.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;

constexpr std::string_view kEmptyTitle = "title cannot be empty";

}  // namespace

std::expected<std::vector<domain::WikiPage>, ServiceError> WikiService::list_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::WikiPage> pages,
             services_.repositories().wiki().list_by_project(project_id));
  return pages;
}

std::expected<std::vector<domain::WikiPage>, ServiceError> WikiService::list_by_project_with_nodes(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::WikiPage> pages, list_by_project(project_id));
  for (domain::WikiPage& page : pages) {
    // Each page is read again by id to get its nodes; one page that cannot be read fails the whole
    // call.
    TESSEL_TRY(page, services_.repositories().wiki().get_by_id(page.id));
  }
  return pages;
}

std::expected<domain::WikiPage, ServiceError> WikiService::get_by_id(std::string_view id) const {
  TESSEL_TRY(domain::WikiPage page, services_.repositories().wiki().get_by_id(id));
  return page;
}

std::expected<domain::WikiPage, ServiceError> WikiService::create(
    std::string_view project_id, const std::optional<std::string>& parent_page_id,
    std::string_view title) const {
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  // The hold lasts until the return, so it covers reading the siblings, choosing the position and
  // storing the page.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  TESSEL_TRY(const std::vector<domain::WikiPage> pages, list_by_project(project_id));
  std::int64_t position = 0;
  // The new page goes after its highest sibling: with siblings at 0 and 4 it gets
  // position_after(4), with none it gets 0. Two absent parents compare equal, so top-level pages
  // are siblings of each other.
  for (const domain::WikiPage& sibling : pages) {
    if (sibling.parent_page_id == parent_page_id && sibling.position >= position) {
      position = position_after(sibling.position);
    }
  }

  domain::WikiPage page;
  page.id = services_.ids().new_id();
  page.project_id = std::string(project_id);
  page.parent_page_id = parent_page_id;
  page.title = std::move(trimmed);
  page.position = position;
  TESSEL_TRY(domain::WikiPage stored, services_.repositories().wiki().create(std::move(page)));
  return stored;
}

std::expected<void, ServiceError> WikiService::rename(std::string_view id,
                                                      std::string_view title) const {
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().wiki(), id,
                              [&](domain::WikiPage& page) {
                                // The title is moved out of the capture, so this edit must run at
                                // most once.
                                page.title = std::move(trimmed);
                                page.updated_at = services_.clock().now();
                              }));
  return {};
}

std::expected<void, ServiceError> WikiService::delete_(std::string_view id) const {
  const store::WikiRepository& wiki = services_.repositories().wiki();
  TESSEL_TRY(const domain::WikiPage page, wiki.get_by_id(id));
  TESSEL_TRY(const std::vector<domain::WikiPage> pages, list_by_project(page.project_id));
  const std::vector<SubtreeItem> items =
      subtree_items(std::span(pages), &domain::WikiPage::parent_page_id);
  AttachmentReconciler* reconciler = services_.attachments();
  // The ids come from a listing made before any page lock was taken, so a page may be gone when
  // its turn comes.
  for (const std::string& doomed : subtree(page.id, items)) {
    // The page's key keeps a content change from slipping in between the read of the
    // attachments it holds and its removal.
    const auto guard = services_.lock_record(kLockKind, doomed);
    std::vector<std::string> held;
    if (reconciler != nullptr) {
      if (auto content = wiki.get_by_id(doomed)) held = attachments::held_ids(content->nodes);
    }
    auto deleted = wiki.delete_(doomed);
    if (!deleted) {
      // A page that is already gone counts as deleted. Any other error ends the loop, and pages
      // removed in earlier rounds stay removed.
      if (deleted.error().is<store::StoreError::NotFound>()) continue;
      return std::unexpected(ServiceError(std::move(deleted).error()));
    }
    // References are dropped only once the delete has succeeded, so a page that stays keeps its
    // attachments referenced.
    if (reconciler != nullptr) {
      attachments::remove_references(*reconciler, held, ContextType::kWiki, doomed);
    }
  }
  return {};
}

std::expected<std::vector<Backlink>, ServiceError> WikiService::backlinks(
    std::string_view page_id) const {
  return service::backlinks::backlinks(services_.repositories(), page_id);
}

}  // namespace tessel::service
