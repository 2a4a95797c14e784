// The app's URL scheme, tessel://, which serves the embedded page from memory: every request path
// is answered from the asset table by its lookup rule, decompressed on each request. The scheme
// is registered as secure and CORS-enabled, so the page is a secure context.
#pragma once

#include <webkit2/webkit2.h>

#include "config/assets.hpp"

namespace tessel::shell {

// Serves `assets` (which must outlive the context) under tessel:// in `context`. Main thread only.
void register_app_scheme(WebKitWebContext* context, const config::AssetTable& assets);

}  // namespace tessel::shell
