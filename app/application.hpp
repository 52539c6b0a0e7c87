// The running application over a desktop: the command-group registry, the windows and their web
// views, the command endpoint, the lifecycle dispatcher and every sequence of the life cycle
// (ready, close request, destruction, exit request, exit, termination, reopen, menu items, page
// loads, navigations, crashes of the web content process). To the command groups it is their
// context (command_context.hpp), and nothing more.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_endpoint.hpp"
#include "base/line_budget.hpp"
#include "base/result.hpp"
#include "bridge/judge.hpp"
#include "desktop/desktop.hpp"
#include "shell/channels.hpp"
#include "shell/command_context.hpp"
#include "shell/command_registry.hpp"
#include "shell/context.hpp"
#include "shell/event_listeners.hpp"
#include "shell/lifecycle.hpp"
#include "shell/resource_table.hpp"
#include "shell/shell_menus.hpp"
#include "shell/window_registry.hpp"
#include "shell/worker_pool.hpp"

namespace vantorel {

// Every hook and job the application hands to the desktop refers to it plainly (`this`): the
// desktop calls nothing after its loop ends (its lifetime contract), and the application
// outlives the loop.
class Application final : public CommandContext {
 public:
  // The application's own set-up hook, run at ready after the windows are made.
  using SetupHook = std::function<Result<void>(Application& app)>;

  // `err` receives the fatal messages (standard error in the product).
  Application(desktop::Desktop& desktop, AppContext context, std::string invoke_key,
              std::ostream& err);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const AppContext& context() const { return context_; }
  const std::string& invoke_key() const { return endpoint_.judge().invoke_key(); }
  CommandRegistry& registry() { return registry_; }
  const WorkerPool& worker_pool() const { return pool_; }

  // Registration while the application exists: the group's set-up runs at once and the group
  // is added only when it succeeds.
  Result<void> register_group(CommandGroup group);

  void set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }
  // Whether web automation was asked for at start-up; every web view is told.
  void set_web_automation(bool asked) { web_automation_ = asked; }
  // Whether the web inspector is on (a development build or the environment's switch); every
  // web view is told.
  void set_inspector(bool on) { inspector_ = on; }
  // Whether editable fields are spell-checked in the user's languages; every web view is told.
  void set_spelling(bool on) { spelling_ = on; }
  // The user's word on GL compositing (the environment's override); every web view is told.
  void set_gl_compositing(desktop::GlCompositingOverride user) { gl_compositing_ = user; }

  // --- Windows ------------------------------------------------------------------------------
  // Makes the window of these settings with its web view. Main thread only.
  Result<void> create_window(const WindowSettings& settings);
  // Runtime listeners of one window: they get its close request before the dispatcher and its
  // other events after it.
  bool listen_window(const std::string& label, WindowListener listener) {
    return windows_.add_listener(label, std::move(listener));
  }
  void listen_menu(MenuListener listener) { menus_.listen(std::move(listener)); }
  // False when there is no such window.
  bool listen_window_menu(const std::string& label, MenuListener listener);
  std::shared_ptr<ResourceTable> window_resources(const std::string& label);

  // Runs the script in the web view's page; before the first page commit it waits in the
  // pending script queue.
  Result<void> evaluate_script(const std::string& webview_label, const std::string& script);

  // --- The loop -----------------------------------------------------------------------------
  // Enters the running phase (jobs from other threads now go through the loop) and returns what
  // the desktop's loop reports into. The handlers must not outlive the application.
  desktop::LoopHandlers start_running();
  // Called once the desktop's loop has returned its code; delivers the exit and cleans up
  // unless that already happened, and returns the process's exit status.
  int finish(int loop_code);

  // Hands the event to each group's lifecycle hook in registry order, then to the
  // application's handler (which does nothing).
  void deliver(const LifecycleEvent& event);

  // --- What command groups reach (command_context.hpp) -----------------------------------------
  const SettingsRecord& settings() const override { return context_.settings; }
  const PackageIdentity& identity() const override { return context_.identity; }
  const Permissions& permissions() const override { return endpoint_.judge().permissions(); }
  desktop::Desktop& desktop() override { return desktop_; }
  // Its threads start with the first job, never during start-up.
  void spawn_job(WorkerJob job) override { pool_.spawn(std::move(job)); }
  std::vector<std::string> window_labels() const override { return windows_.labels(); }
  std::vector<std::pair<std::string, std::string>> webview_labels() const override {
    return windows_.webview_labels();
  }
  std::optional<desktop::WindowId> window_id(const std::string& label) const override {
    return windows_.id_of(label);
  }
  std::optional<std::string> window_of_webview(const std::string& webview_label) const override;
  EventListeners& events() override { return events_; }
  void emit_event(const std::string& event, const nlohmann::json& payload,
                  const std::optional<EventTarget>& to) override;
  void evaluate_in_document(const std::string& webview_label, desktop::DocumentId document,
                            std::string script) override;
  void send_to_channel(const std::string& webview_label, desktop::DocumentId document,
                       std::uint32_t channel, std::uint64_t index, ChannelMessage message) override;
  ChannelDataQueue& channel_data() override { return channel_data_; }
  ResourceTable& resources() override { return resources_; }
  std::shared_ptr<ResourceTable> webview_resources(const std::string& label) override;
  ShellMenus& menus() override { return menus_; }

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

  // The hooks of a web view. Those that name it by label are called with the label even when
  // the web view itself is gone (null), as its pages and the groups still may hear of it.
  desktop::NavigationDecision decide_navigation(const std::string& label, const std::string& url);
  void on_page_load(const std::string& label, Webview* webview, desktop::PageLoadEvent event,
                    const std::string& url);
  void on_web_process_terminated(Webview* webview);
  // The page failed to load: it is tried again later, or at once when the network comes back,
  // and the shell's failure page (on the window's ground) stands in for it meanwhile. A response
  // the engine would not show leaves the page as it was, with no retry.
  std::optional<desktop::FailurePage> on_load_failed(Webview& webview,
                                                     const desktop::LoadFailure& failure,
                                                     std::optional<Color> ground);
  void on_network_available();
  void retry_load(const Webview& webview, std::uint64_t attempt);
  // A reload that may have waited: the web view is looked up by its number when it runs.
  void reload_webview(desktop::WebviewId id);
  void note_document(const std::string& webview_label, Webview* webview, const std::string& url,
                     desktop::DocumentId document);
  // The page scripts of the web view of these settings, in the order they are installed.
  std::vector<desktop::PageScript> page_scripts(const WindowSettings& settings,
                                                const Webview& webview);

  desktop::Desktop& desktop_;
  std::ostream* err_;
  AppContext context_;
  EventListeners events_;
  ChannelDataQueue channel_data_;
  CommandRegistry registry_;
  ResourceTable resources_;
  WindowRegistry windows_;
  // The one budget of every line a page can make the shell write, whichever way it comes in.
  std::shared_ptr<LineBudget> page_lines_ = std::make_shared<LineBudget>(kPageLinesPerSecond);
  CommandEndpoint endpoint_;
  SetupHook setup_hook_;
  bool web_automation_ = false;
  bool inspector_ = false;
  bool spelling_ = false;
  desktop::GlCompositingOverride gl_compositing_ = desktop::GlCompositingOverride::Auto;
  ShellMenus menus_{desktop_};
  Phase phase_ = Phase::Building;
  // Jobs own what they read, so the pool goes without waiting for them. It is the last member,
  // so it goes first: no worker posts a result once the application is going.
  WorkerPool pool_{[&desktop = desktop_](MainJob job) { desktop.post_to_main(std::move(job)); }};
};

}  // namespace vantorel
