// The shell's own page for a page that cannot be loaded (the panel's server down, no network, a
// name that does not resolve, a certificate that is not trusted): which failures get it, what it
// says in words a user understands, and its HTML. It shows the reason, the technical detail
// small beneath, when the next automatic try comes (counting down) and a "Try now" button; for a
// certificate it offers no way to go on. Everything in it that came from outside the shell (the
// URL, the engine's text) is escaped, and its content security policy lets only its own style
// and script run. It leaves the window buttons' corner free and writes in an ink computed from
// the window's ground.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "config/window_settings.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// What the page says about one failure.
struct FailureWords {
  std::string title;   // "Can't reach Vantorel", or that the connection is not secure
  std::string reason;  // what went wrong, in plain words
  std::string advice;  // what the user can do, or tell the administrator
  std::string detail;  // the host, the URL and the engine's text, for whoever looks into it
};

// Whether the failure replaces the page with the shell's: all but a response the engine would
// not show, after which the page stays as it was.
bool shows_failure_page(const desktop::LoadFailure& failure);

FailureWords describe_failure(const desktop::LoadFailure& failure);

// Text made safe to stand in HTML, as content or as a quoted attribute's value.
std::string escape_html(std::string_view text);

// Whether the shell loads the page again by itself after this failure. Not where the user must
// answer first (a login for the proxy, a certificate): trying again would only ask again.
bool tries_again_by_itself(const desktop::LoadFailure& failure);

// The page, on the ground colour (alpha ignored; none is the engine's white), with the next try
// due after `retry_in`; with none, it counts down to nothing and only offers to try now.
std::string failure_page_html(const desktop::LoadFailure& failure,
                              std::optional<std::chrono::milliseconds> retry_in,
                              std::optional<Color> ground);

}  // namespace vantorel
