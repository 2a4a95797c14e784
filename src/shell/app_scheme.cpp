/*
 * Answers WebKit's requests for the app's scheme. The path decides the source in serve: a held
 * answer is taken from HeldAnswers, anything else is looked up in the asset table. Both kinds of
 * content become a stream and end in the first respond, and a path with nothing behind it ends in
 * fail. A request must be finished once, so each branch of serve makes one such call and returns.
 */
#include "shell/app_scheme.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/app_config.hpp"
#include "shell/small_read_stream.hpp"

namespace tessel::shell {
namespace {

// What the scheme serves: the page's assets and the answers held for the page to fetch.
struct SchemeSources {
  const config::AssetTable* assets;
  std::shared_ptr<HeldAnswers> answers;
};

// The page sees a failed load here, not a response with status 404.
void fail(WebKitURISchemeRequest* request, const char* reason) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reason);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Takes over the caller's reference to `stream`, which must not be used afterwards. A `size` of -1
// says that the length is not known.
void respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size,
             std::string_view media_type) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  // A string_view need not end in a null character, which the C function relies on, hence the
  // copy.
  webkit_uri_scheme_response_set_content_type(response, std::string(media_type).c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond(WebKitURISchemeRequest* request, std::string content, std::string_view media_type) {
  // The text moves to the heap so that the GBytes can point into it without copying; the string
  // lives until the last reference to the bytes is gone.
  auto owned = std::make_unique<std::string>(std::move(content));
  const gsize size = owned->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer text) { delete static_cast<std::string*>(text); },
      owned.get());
  // From here the free function alone deletes the string; left in the unique_ptr, it would be
  // deleted twice.
  owned.release();
  GInputStream* stream = small_read_stream_new(bytes);
  g_bytes_unref(bytes);
  respond(request, stream, static_cast<gint64>(size), media_type);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& sources = *static_cast<const SchemeSources*>(data);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  // Tested before the asset table, so an asset whose path began with this prefix would never be
  // served.
  if (path.starts_with(HeldAnswers::kPathPrefix)) {
    std::shared_ptr<ComingBytes> answer = sources.answers->take(path);
    if (!answer) {
      fail(request, "no answer is held there");
      return;
    }
    // Raw deflate of the answer's text, whose length is known only once the last of it is.
    respond(request, small_read_stream_new(std::move(answer)), -1, "application/octet-stream");
    return;
  }
  auto asset = sources.assets->serve(path);
  if (!asset) {
    fail(request, asset.error().c_str());
    return;
  }
  respond(request, std::move(asset->content), asset->media_type);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const config::AssetTable& assets,
                         std::shared_ptr<HeldAnswers> answers) {
  const std::string scheme(config::kAppScheme);
  // The context keeps the SchemeSources for its handler and deletes it through the last argument;
  // serve only borrows it.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve, new SchemeSources{&assets, std::move(answers)},
      [](gpointer sources) { delete static_cast<SchemeSources*>(sources); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessel::shell
