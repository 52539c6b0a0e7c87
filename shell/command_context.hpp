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
#include "shell/menu_stash.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  // --- What the application was built from ----------------------------------------------------
  virtual const SettingsRecord& settings() const = 0;
  virtual const PackageIdentity& identity() const = 0;
  virtual const Permissions& permissions() const = 0;

  // --- Threads and the desktop ----------------------------------------------------------------
  // The desktop's operations; most of them only on the main thread (see desktop.hpp).
  virtual desktop::Desktop& desktop() = 0;
  // Runs the job at once on the main thread, else posts it to the loop.
  virtual void run_on_main(std::function<void()> job) = 0;
  // Runs the job on the worker pool; it must own what it reads.
  virtual void spawn(std::function<void()> job) = 0;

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
  // Callable from any thread.
  virtual void emit_event(const std::string& event, const nlohmann::json& payload,
                          const std::optional<EventTarget>& to) = 0;
  // Runs the script in that document of the web view, and nowhere once the view has moved on.
  // Callable from any thread.
  virtual void evaluate_in_document(const std::string& webview_label, desktop::DocumentId document,
                                    std::string script) = 0;
  // Delivers message `index` of a page's channel to the document that made it. Callable from
  // any thread.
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
  // Every menu the shell made, by identifier, and the current application menu.
  virtual MenuStash& menus() = 0;
  virtual AppMenuSlot& app_menu() = 0;

 protected:
  CommandContext() = default;

 public:
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;
};

}  // namespace vantorel
