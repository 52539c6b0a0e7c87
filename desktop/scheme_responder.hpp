// The answer to one scheme request, the same on every desktop: given exactly once from whatever
// thread answers, and given all the same (as an error) when the core drops the request without
// an answer, so a page never waits for ever. The desktop only finishes the request in its engine.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/line_budget.hpp"

#include "desktop/desktop.hpp"

namespace vantorel::desktop {

// Finishes a request in the desktop's engine: with the answer, or with none (the engine ends the
// request with an error). Called once, on the thread that answered or dropped the request; it
// takes what it holds of the engine's request to the main thread itself.
using FinishRequest = std::function<void(std::optional<SchemeResponse>)>;

// The budget that the lines of a request keep to: the endpoint's `lines`, or, for an endpoint
// that brings none, one the desktop core keeps for all of them.
std::shared_ptr<LineBudget> request_line_budget(std::shared_ptr<LineBudget> lines);

// A responder for one request. The first answer goes to `finish`; a later one is dropped with a
// warning. When the last copy of the responder goes unanswered, `finish` gets none, and a
// warning says so when `lines` lets it through (a page can have requests dropped at will: one
// with a wrong invoke key is never answered), by request_line_budget(lines).
Responder make_responder(FinishRequest finish, std::shared_ptr<LineBudget> lines);

// What a request gets whose handler failed (threw) before it answered: status 500 with a plain
// text, a settled answer the page can read.
SchemeResponse handler_failure_response();

// Hands the request to the handler with a responder made from `finish` and `lines`. A handler
// that throws before it answered gets its request answered with handler_failure_response().
void deliver_scheme_request(const SchemeHandler& handler, SchemeRequest request,
                            FinishRequest finish, std::shared_ptr<LineBudget> lines);

}  // namespace vantorel::desktop
