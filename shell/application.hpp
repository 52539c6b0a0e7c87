// The running application over a desktop: the command-group registry, the windows and their web
// views, the lifecycle dispatcher and every sequence of the life cycle (ready, close request,
// destruction, exit request, exit, termination, reopen, menu items, page loads, navigations,
// crashes of the web content process).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/line_budget.hpp"
#include "base/result.hpp"
#include "bridge/command_request.hpp"
#include "bridge/judge.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/permission_table.hpp"
#include "bridge/reply.hpp"
#include "desktop/desktop.hpp"
#include "desktop/menu_model.hpp"
#include "shell/command_registry.hpp"
#include "shell/context.hpp"
#include "shell/event_listeners.hpp"
#include "shell/lifecycle.hpp"
#include "shell/menu_stash.hpp"
#include "shell/resource_table.hpp"
#include "shell/state_slots.hpp"
#include "shell/window_registry.hpp"
#include "shell/worker_pool.hpp"

namespace vantorel {

// Every hook and job the application hands to the desktop refers to it plainly (`this`): the
// desktop calls nothing after its loop ends (its lifetime contract), and the application
// outlives the loop.
class Application {
 public:
  // The application's own set-up hook, run at ready after the windows are made.
  using SetupHook = std::function<Result<void>(Application& app)>;

  // `err` receives the fatal messages (standard error in the product).
  Application(desktop::Desktop& desktop, AppContext context, std::string invoke_key,
              std::ostream& err);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  desktop::Desktop& desktop() { return desktop_; }
  const AppContext& context() const { return context_; }
  const std::string& invoke_key() const { return invoke_key_; }
  CommandRegistry& registry() { return registry_; }
  StateSlots& state() { return state_; }
  ResourceTable& resources() { return resources_; }
  // Its threads start with the first job, never during start-up.
  WorkerPool& worker_pool() { return pool_; }
  // Every menu the shell made, by identifier, and the current application menu.
  MenuStash& menus() { return menus_; }
  AppMenuSlot& app_menu() { return app_menu_; }

  // Registration while the application exists: the group's set-up runs at once and the group
  // is added only when it succeeds.
  Result<void> register_group(CommandGroup group);

  void set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }
  // Whether web automation was asked for at start-up; every web view is told.
  void set_web_automation(bool asked) { web_automation_ = asked; }

  // Runs the job at once on the main thread, else posts it to the loop.
  void run_on_main(std::function<void()> job);

  // --- Windows ------------------------------------------------------------------------------
  // Makes the window of these settings with its web view. Main thread only.
  Result<void> create_window(const WindowSettings& settings);
  std::vector<std::string> window_labels() const { return windows_.labels(); }
  std::optional<desktop::WindowId> window_id(const std::string& label) const {
    return windows_.id_of(label);
  }
  // Runtime listeners of one window: they get its close request before the dispatcher and its
  // other events after it.
  bool listen_window(const std::string& label, WindowListener listener) {
    return windows_.add_listener(label, std::move(listener));
  }
  void listen_menu(MenuListener listener);
  bool listen_window_menu(const std::string& label, MenuListener listener) {
    return windows_.add_menu_listener(label, std::move(listener));
  }
  // The label of the window that holds the web view; none when there is no such web view.
  std::optional<std::string> window_of_webview(const std::string& webview_label);
  // Every web view's label with its window's label.
  std::vector<std::pair<std::string, std::string>> webview_labels() const {
    return windows_.webview_labels();
  }
  std::shared_ptr<ResourceTable> webview_resources(const std::string& label);
  std::shared_ptr<ResourceTable> window_resources(const std::string& label);

  // Runs the script in the web view's page; before the first page commit it waits in the
  // pending script queue.
  Result<void> evaluate_script(const std::string& webview_label, std::string script);

  // --- The command bridge ---------------------------------------------------------------------
  // The listeners that pages registered through the event group.
  EventListeners& events() { return events_; }
  const Permissions& permissions() const { return permissions_; }
  // Emits the event to the pages whose listeners it reaches (all of them without a target).
  // Callable from any thread.
  void emit_event(const std::string& event, const nlohmann::json& payload,
                  const std::optional<EventTarget>& to);
  // Runs the script in that document of the web view, and nowhere once the view has moved on.
  // Callable from any thread.
  void evaluate_in_document(const std::string& webview_label, desktop::DocumentId document,
                            std::string script);
  // Delivers message `index` of a page's channel to the document that made it. Callable from
  // any thread.
  void send_to_channel(const std::string& webview_label, desktop::DocumentId document,
                       std::uint32_t channel, std::uint64_t index, ChannelMessage message);

  // --- The loop -----------------------------------------------------------------------------
  // What the desktop's loop reports into. The handlers must not outlive the application.
  desktop::LoopHandlers loop_handlers();
  // Called once the desktop's loop has returned its code; delivers the exit and cleans up
  // unless that already happened, and returns the process's exit status.
  int finish(int loop_code);

  // Hands the event to each group's lifecycle hook in registry order, then to the
  // application's handler (which does nothing).
  void deliver(const LifecycleEvent& event);

 private:
  enum class Phase { Building, Running, ExitChosen, Exited, Failed };
  // After the exit event, or a failed start, the groups hear of nothing more.
  bool ended() const { return phase_ == Phase::Exited || phase_ == Phase::Failed; }

  void on_ready();
  Result<void> set_up_at_ready();
  bool on_close_requested(desktop::WindowId id);
  void on_destroyed(desktop::WindowId id);
  void on_drag(desktop::WindowId id, const desktop::DragEvent& drag);
  void on_terminate();
  void on_menu_item(const std::string& item_id);
  void deliver_exit();
  void clean_up();

  desktop::NavigationDecision decide_navigation(const std::string& label, const std::string& url);
  void on_page_load(const std::string& label, desktop::PageLoadEvent event, const std::string& url);
  void on_web_process_terminated(const std::string& label);
  // The page failed to load: it is tried again later, or at once when the network comes back.
  void on_load_failed(const std::string& label, const std::string& url, const std::string& message);
  void on_network_available();
  void retry_load(const std::string& label, std::uint64_t attempt);
  void reload_webview(const std::string& label);

  desktop::SchemeHandler ipc_scheme_handler();
  // What the body of a request to the ipc scheme may cost, decided from its head.
  std::size_t ipc_body_allowance(const std::string& label, const desktop::SchemeRequest& head);
  void answer_ipc_request(const std::string& label, desktop::SchemeRequest request,
                          desktop::Responder respond);
  void answer_channel_message(const std::string& label, const desktop::ChannelMessage& message);
  void note_document(const std::string& webview_label, const std::string& url,
                     desktop::DocumentId document);
  void judge(const std::string& webview_label, std::optional<desktop::DocumentId> document,
             CommandRequest request, Reply reply);
  // The page scripts of a web view of these settings, in the order they are installed.
  std::vector<desktop::PageScript> page_scripts(const WindowSettings& settings);

  desktop::Desktop& desktop_;
  std::ostream* err_;
  LineBudget wrong_key_lines_{kWrongKeyLinesPerSecond};
  AppContext context_;
  std::string invoke_key_;
  Permissions permissions_;
  OriginRules origin_rules_;
  EventListeners events_;
  CommandRegistry registry_;
  StateSlots state_;
  ResourceTable resources_;
  WindowRegistry windows_;
  std::mutex menu_listeners_mutex_;
  std::vector<MenuListener> menu_listeners_;
  SetupHook setup_hook_;
  bool web_automation_ = false;
  MenuStash menus_;
  AppMenuSlot app_menu_;
  Phase phase_ = Phase::Building;
  // Jobs own what they read, so the pool goes without waiting for them.
  WorkerPool pool_;
};

}  // namespace vantorel
