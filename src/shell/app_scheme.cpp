#include "shell/app_scheme.hpp"

#include <memory>
#include <string>

#include "config/app_config.hpp"

namespace tessel::shell {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const config::AssetTable*>(data);
  auto asset = assets.serve(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto content = std::make_unique<std::string>(std::move(asset->content));
  const gsize size = content->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      content->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); },
      content.get());
  content.release();
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, std::string(asset->media_type).c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const config::AssetTable& assets) {
  const std::string scheme(config::kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         const_cast<config::AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessel::shell
