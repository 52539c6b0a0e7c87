/*
 * Asks an endpoint's optional callback for a byte limit and grades lengths against it; under a
 * limit of 10, length 10 is Complete, 11 TooLarge.
 */
#include "desktop/body_allowance.hpp"

namespace vantorel::desktop {

std::size_t body_allowance_of(const SchemeEndpoint& endpoint, SchemeRequest& head) {
  return endpoint.body_allowance ? endpoint.body_allowance(head) : 0;
}

BodyState body_state_for(std::size_t allowance, std::size_t length) {
  if (allowance == 0)
    return BodyState::NotRead;
  return length > allowance ? BodyState::TooLarge : BodyState::Complete;
}

}  // namespace vantorel::desktop
