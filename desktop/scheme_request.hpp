// A web view's requests to the shell's schemes, their answers, and who answers them.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/line_budget.hpp"

namespace vantorel::desktop {

using Headers = std::vector<std::pair<std::string, std::string>>;

// What became of a request's body before the handler got it.
enum class BodyState {
  Complete,    // `body` holds all of it (empty for a request without one)
  NotRead,     // the handler's allowance was nothing: `body` is empty
  TooLarge,    // it is larger than the handler's allowance: `body` is empty
  Unreadable,  // the engine could not give it (a read error): `body` is empty
};

// A request that a web view made to one of the shell's schemes.
struct SchemeRequest {
  std::string method;
  std::string uri;
  Headers headers;
  std::string body;
  BodyState body_state = BodyState::Complete;
  // What the scheme's body allowance read of the head, left for its handler so that the head is
  // read once. The desktop carries it untouched; empty when no allowance ran.
  std::any head_reading{};
};

struct SchemeResponse {
  int status = 200;
  Headers headers;
  std::string body;
};

// Finishes one scheme request. Callable from any thread, exactly once.
using Responder = std::function<void(SchemeResponse)>;

// Answers the requests of one scheme in the one web view it was made for. Called on the main
// thread; may answer later and from another thread through the responder.
using SchemeHandler = std::function<void(SchemeRequest request, Responder respond)>;

// How many bytes of a request's body its handler takes, decided from the method, URL and headers
// (the request's body is still empty) before anything of the body is read. Zero: the body is not
// read at all. It may leave what it read in `head_reading`, and changes nothing else of the
// request. Called on the main thread, for the web view it was made for.
using BodyAllowance = std::function<std::size_t(SchemeRequest& head)>;

// One scheme of one web view: its word, its handler, and what it lets a body cost. Without an
// allowance no body is ever read. `lines` is the budget of the lines its requests can make the
// desktop write (a request dropped without an answer, a body that could not be read): pages
// send requests as fast as they like, so the shell's endpoints share the one budget of every
// line pages can cause (without one, the desktop core holds the lines to a budget of its own).
// It is shared, not borrowed, because a request's responder may outlive the core.
struct SchemeEndpoint {
  std::string scheme;
  SchemeHandler handler;
  BodyAllowance body_allowance;
  std::shared_ptr<LineBudget> lines;
};

}  // namespace vantorel::desktop
