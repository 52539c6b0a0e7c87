/*
 * Builds the application context on a pthread, because std::thread offers no way to set a stack
 * size. The two threads share one ContextJob on the caller's stack: build_on_thread fills in its
 * context or reports why it could not, and the caller reads the result after joining. An empty
 * context is the sign of failure.
 */
#include "shell/context.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>

namespace vantorel {
namespace {

struct ContextJob {
  const ContextBuilder* build = nullptr;
  std::ostream* err = nullptr;
  std::optional<AppContext> context;
};

void* build_on_thread(void* data) noexcept {
  auto& job = *static_cast<ContextJob*>(data);
  // The report is written here, on the building thread, before the main thread adds its line.
  try {
    auto built = (*job.build)();
    if (built) {
      job.context.emplace(std::move(built).value());
    } else {
      *job.err << "failed to build the Vantorel context: " << built.error().message << '\n';
    }
  } catch (const std::exception& e) {
    *job.err << "failed to build the Vantorel context: " << e.what() << '\n';
  } catch (...) {
    *job.err << "failed to build the Vantorel context: unknown exception\n";
  }
  return nullptr;
}

}  // namespace

std::optional<AppContext> build_context_on_thread(const ContextBuilder& build,
                                                  std::size_t stack_size, std::ostream& err) {
  ContextJob job{&build, &err, std::nullopt};

  pthread_attr_t attributes;
  int status = pthread_attr_init(&attributes);
  if (status == 0) {
    status = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread{};
    if (status == 0)
      status = pthread_create(&thread, &attributes, build_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (status == 0) {
      pthread_setname_np(thread, "vantorel-context");
      // The join keeps job, build and err alive while the thread uses them, and makes its writes
      // visible before job.context is read.
      pthread_join(thread, nullptr);
      if (!job.context)
        err << kContextPanicLine << '\n';
      return std::move(job.context);
    }
  }
  // The pthread calls return the error number instead of setting errno, so status goes to
  // strerror.
  err << "unable to create thread with 8MiB stack: " << std::strerror(status) << '\n';
  return std::nullopt;
}

}  // namespace vantorel
