// The lifecycle events the running application hands to the command groups and then to its own
// handler, as plain values.
//
// This desktop never raises `Resumed`, `IterationDone` or `UrlsOpened`: its loop has no polling
// mode, reports no iteration ends and is never asked to open URLs. The kinds stay so that
// command groups are written against the whole set.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// A reply channel that keeps the first answer it is given; later answers are dropped. Copies
// share the channel, so every receiver of one event answers into the same place. Main thread
// only, as are the events that carry it.
template <class Answer>
class OneShotReply {
 public:
  OneShotReply() : state_(std::make_shared<State>()) {}

  // Returns whether this answer was the first, and so the one that counts.
  bool send(Answer answer) const {
    if (state_->answer)
      return false;
    state_->answer = answer;
    return true;
  }

  std::optional<Answer> answer() const { return state_->answer; }

 private:
  struct State {
    std::optional<Answer> answer;
  };
  std::shared_ptr<State> state_;
};

enum class CloseAnswer { Hold, Close };
enum class ExitAnswer { Prevent };

struct Ready {};
struct Resumed {};
struct IterationDone {};

namespace window_event {
struct Resized {
  double width = 0, height = 0;  // physical pixels
};
struct Moved {
  double x = 0, y = 0;
};
struct Focused {
  bool focused = false;
};
struct ScaleFactorChanged {
  double scale_factor = 1;
};
struct ThemeChanged {
  Theme theme = Theme::Light;
};
struct DragDrop {
  desktop::DragEvent drag;
};
struct CloseRequested {
  OneShotReply<CloseAnswer> reply;
};
struct Destroyed {};
using Kind = std::variant<Resized, Moved, Focused, ScaleFactorChanged, ThemeChanged, DragDrop,
                          CloseRequested, Destroyed>;
}  // namespace window_event

struct WindowEvent {
  std::string label;
  window_event::Kind kind;
};

struct WebviewEvent {
  std::string label;
  desktop::DragEvent drag;
};

struct MenuEvent {
  std::string item_id;
};

struct ExitRequested {
  std::optional<int> code;  // absent when the last window went away
  OneShotReply<ExitAnswer> reply;
};

struct Exit {};

struct UrlsOpened {
  std::vector<std::string> urls;
};

struct Reopen {
  bool has_visible_windows = false;
};

using LifecycleEvent = std::variant<Ready, Resumed, IterationDone, WindowEvent, WebviewEvent,
                                    MenuEvent, ExitRequested, Exit, UrlsOpened, Reopen>;

}  // namespace vantorel
