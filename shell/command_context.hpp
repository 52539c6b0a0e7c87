// What a command group may do, and all it may reach: the settings it was built from, the desktop,
// the windows and web views by label, the pages (events, scripts for one document, channels),
// the objects pages made, and the menus. The application implements it; a group never sees the
// application itself, so it cannot start windows, run the life cycle or judge requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/permission_table.hpp"
#include "config/package_identity.hpp"
#include "config/settings.hpp"
#include "desktop/desktop.hpp"
#include "shell/channels.hpp"
#include "shell/event_listeners.hpp"
#include "shell/resource_table.hpp"
#include "shell/shell_menus.hpp"

namespace vantorel {

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  // --- What the application was built from ----------------------------------------------------
  virtual const SettingsRecord& settings() const = 0;
  virtual const PackageIdentity& identity() const = 0;
  virtual const Permissions& permissions() const = 0;

  // --- Threads and the desktop ----------------------------------------------------------------
  // A group is called on the main thread only, and everything here is for the main thread only:
  // nothing a group keeps needs a lock. Work that may block it (waiting for a launcher) goes to
  // the worker pool with spawn, and its result comes back to the main thread.
  virtual desktop::Desktop& desktop() = 0;
  // Runs `work` on the worker pool, then `on_main_result` with what it returned on the main
  // thread, in a later turn of the loop; never once the loop has ended. `work` must own what it
  // reads, as the pool does not wait for it at exit; `on_main_result` may use the context.
  template <class Work, class OnMainResult>
  void spawn(Work work, OnMainResult on_main_result) {
    spawn_job([work = std::move(work),
               on_main_result = std::move(on_main_result)]() mutable -> std::function<void()> {
      return [on_main_result = std::move(on_main_result), result = work()]() mutable {
        on_main_result(std::move(result));
      };
    });
  }
  // The pool's form of spawn: the job runs on a worker and returns the job that brings its
  // result to the main thread.
  virtual void spawn_job(std::function<std::function<void()>()> job) = 0;

  // --- Windows and web views ------------------------------------------------------------------
  virtual std::vector<std::string> window_labels() const = 0;
  // Every web view's label with its window's label.
  virtual std::vector<std::pair<std::string, std::string>> webview_labels() const = 0;
  virtual std::optional<desktop::WindowId> window_id(const std::string& window_label) const = 0;
  // The label of the window that holds the web view; none when there is no such web view.
  virtual std::optional<std::string> window_of_webview(const std::string& webview_label) const = 0;

  // --- Pages ----------------------------------------------------------------------------------
  // The listeners that pages registered through the event group.
  virtual EventListeners& events() = 0;
  // Emits the event to the pages whose listeners it reaches (all of them without a target).
  virtual void emit_event(const std::string& event, const nlohmann::json& payload,
                          const std::optional<EventTarget>& to) = 0;
  // Runs the script in that document of the web view, and nowhere once the view has moved on.
  virtual void evaluate_in_document(const std::string& webview_label, desktop::DocumentId document,
                                    std::string script) = 0;
  // Delivers message `index` of a page's channel to the document that made it.
  virtual void send_to_channel(const std::string& webview_label, desktop::DocumentId document,
                               std::uint32_t channel, std::uint64_t index,
                               ChannelMessage message) = 0;
  // Channel messages too large for their delivery script, waiting to be fetched.
  virtual ChannelDataQueue& channel_data() = 0;

  // --- What pages made ------------------------------------------------------------------------
  virtual ResourceTable& resources() = 0;
  // The web view's own table; none when there is no such web view.
  virtual std::shared_ptr<ResourceTable> webview_resources(const std::string& webview_label) = 0;

  // --- Menus ----------------------------------------------------------------------------------
  // Every menu the shell made, the application menu, and the one way to show a menu.
  virtual ShellMenus& menus() = 0;

 protected:
  CommandContext() = default;

 public:
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;
};

}  // namespace vantorel
