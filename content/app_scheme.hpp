// The app scheme's answers: every request to vantorel://localhost/<path> is answered from the
// asset store, on the worker pool, with the requesting window's origin allowed to read it.
#pragma once

#include <functional>
#include <string>

#include "content/asset_store.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// The origin that a web view's responses allow: scheme "://" host, plus ":" port when the URL
// names a port other than its scheme's default. "null" for data URLs, URLs without a host, URLs
// whose host decodes to a character that no host may hold, and text that does not parse as a
// URL.
std::string window_origin(const std::string& first_url);

// The answer to one app-scheme request. Only the URI matters: the method, headers and body
// change nothing. A path that names no file gets the built-in page; 500 comes only when even
// that cannot be read.
desktop::SchemeResponse answer_app_request(const AssetStore& store,
                                           const std::string& window_origin,
                                           const desktop::SchemeRequest& request);

// Runs a job off the main thread (the shell's worker pool) and then, on the main thread, the job
// it returns.
using Spawn = std::function<void(std::function<std::function<void()>()>)>;

// The app scheme's handler for one web view. Each request is answered by a job given to
// `spawn`; the answer is handed to the request's responder on the main thread. The store's
// entries (compiled-in data) must outlive every job.

desktop::SchemeHandler make_app_scheme_handler(const AssetStore& store, std::string window_origin,
                                               Spawn spawn);

}  // namespace vantorel
