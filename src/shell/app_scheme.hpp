// The app's URL scheme, tessel://, which serves the embedded page from memory: every request path
// is answered from the asset table by its lookup rule, decompressed on each request, except the
// paths of the answers held for the page to fetch, each served once. Every response is handed to
// WebKit in reads small enough to travel to the web process inside its messages
// (small_read_stream.hpp). The scheme is registered as secure and CORS-enabled, so the page is a
// secure context.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "config/assets.hpp"
#include "shell/held_answers.hpp"

namespace tessel::shell {

// Serves `assets` (which must outlive the context) and `answers` under tessel:// in `context`.
// Main thread only.
void register_app_scheme(WebKitWebContext* context, const config::AssetTable& assets,
                         std::shared_ptr<HeldAnswers> answers);

}  // namespace tessel::shell
