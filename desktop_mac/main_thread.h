// Jobs for the main thread. AppKit and WebKit are touched on the main thread only; work that
// finishes elsewhere (a scheme handler's answer, a launcher) comes back through here.
#pragma once

#import <Foundation/Foundation.h>

#include <functional>
#include <utility>

#include "base/guarded.hpp"

namespace vantorel::mac {

// Queues the job on the main operation queue, which the main run loop serves in every mode
// (modal panels included). Never runs it in place, also when called on the main thread.
inline void post_job(std::function<void()> job) {
  auto shared = std::make_shared<std::function<void()>>(std::move(job));
  [[NSOperationQueue mainQueue] addOperationWithBlock:^{
    guarded("a job on the main thread", [&] { (*shared)(); });
  }];
}

}  // namespace vantorel::mac
