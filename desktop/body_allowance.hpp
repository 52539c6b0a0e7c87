// How much of a scheme request's body is read, the same on every desktop: the endpoint's
// allowance is asked from the request's head before one byte of the body is touched, and what
// became of the body follows from the allowance and the length known of it. A desktop only
// reads the bytes from its engine.
#pragma once

#include <cstddef>

#include "desktop/desktop.hpp"

namespace vantorel::desktop {

// The endpoint's allowance for the request (its body still empty); nothing for an endpoint that
// reads no bodies.
std::size_t body_allowance_of(const SchemeEndpoint& endpoint, SchemeRequest& head);

// What becomes of a body of which `length` bytes are known (all of it, or what has been read so
// far) under the allowance: NotRead when the allowance is nothing, TooLarge once the length
// passes it, else Complete.
BodyState body_state_for(std::size_t allowance, std::size_t length);

}  // namespace vantorel::desktop
