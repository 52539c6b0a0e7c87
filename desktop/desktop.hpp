// The seam between the shell's core and a desktop (GTK + WebKitGTK, or AppKit + WebKit). Everything
// crosses as plain values; events come back through the std::function members of the option
// structs. A desktop decides no product rule: it converts.
// Its value types live beside it: ids.hpp, scheme_request.hpp, posted_message.hpp,
// load_failure.hpp, geometry.hpp, window_state.hpp, webview_options.hpp, loop_handlers.hpp and
// about_info.hpp.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/rgba_image.hpp"
#include "config/window_settings.hpp"
#include "desktop/about_info.hpp"
#include "desktop/geometry.hpp"
#include "desktop/ids.hpp"
#include "desktop/load_failure.hpp"
#include "desktop/loop_handlers.hpp"
#include "desktop/menu_model.hpp"
#include "desktop/posted_message.hpp"
#include "desktop/scheme_request.hpp"
#include "desktop/webview_options.hpp"
#include "desktop/window_state.hpp"

namespace vantorel::desktop {

// The lifetime contract of a desktop. Everything it calls back (the loop handlers, the web view
// hooks and scheme handlers, jobs posted to the main thread) runs on the main thread, and only
// until run_loop returns: by then the desktop has let go of all of them, and a job that was
// posted but has not run never runs. So the core may hand the desktop plain references to
// objects that outlive the loop, as the application does with itself. Jobs posted before the
// loop starts run once it runs. The one exception is a scheme request's Responder, which may be
// called from any thread at any time and finishes its request at most once.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // --- Event loop ---------------------------------------------------------------------------
  virtual bool on_main_thread() const = 0;
  // Runs the job on the main thread in a later loop iteration. Callable from any thread.
  virtual void post_to_main(std::function<void()> job) = 0;
  // Runs the job on the main thread once the delay has passed.
  virtual void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) = 0;
  // Runs the loop until quit() and returns the code given to quit().
  virtual int run_loop(LoopHandlers handlers) = 0;
  virtual void quit(int code) = 0;

  // --- Windows ------------------------------------------------------------------------------
  // The monitor a new window opens on, as the desktop chooses it: the one under the pointer,
  // else the primary one, else the first.
  virtual std::optional<MonitorInfo> opening_monitor() const = 0;
  virtual Result<WindowId> create_window(const WindowOptions& options) = 0;
  // Starts the close request, as the window's close button does.
  virtual void request_close(WindowId window) = 0;
  // Releases the native window at once, skipping the close request.
  virtual void destroy_window(WindowId window) = 0;
  virtual bool is_window_visible(WindowId window) const = 0;
  // The window as it is now; none when there is no such window.
  virtual std::optional<WindowState> window_state(WindowId window) const = 0;
  // Every monitor of the screen, the primary one marked.
  virtual std::vector<Monitor> monitors() const = 0;
  // Where the pointer is on the screen; none when the desktop cannot tell.
  virtual std::optional<PixelPoint> cursor_position() const = 0;
  // Maximises the window, or gives it back its size when it is maximised.
  virtual void toggle_maximized(WindowId window) = 0;
  // Hands the window to the window manager to be moved with the pointer, as a press on a title
  // bar does. Fails when there is no such window or no pointer to move it with.
  virtual Result<void> start_move_drag(WindowId window) = 0;

  // --- Web views ----------------------------------------------------------------------------
  virtual Result<void> create_webview(WindowId window, WebviewOptions options) = 0;
  virtual void evaluate_script(WindowId window, const std::string& script) = 0;
  // Runs the script in that document of the window's web view, and nowhere when the view has
  // moved on to another document. Main thread only.
  virtual void evaluate_in_document(WindowId window, DocumentId document,
                                    const std::string& script) = 0;
  virtual Result<void> reload(WindowId window) = 0;
  // Where the window's web view sits inside the window's content area, and its size; none when
  // the window has no web view.
  virtual std::optional<PixelRect> webview_bounds(WindowId window) const = 0;
  // Opens the engine's inspector for the web view, or closes it when it is open. Developer
  // extras are switched on for that view first.
  virtual Result<void> toggle_inspector(WindowId window) = 0;
  // Shows the print dialog for the web view's page.
  virtual Result<void> print(WindowId window) = 0;
  // Scales the web view's page; 1 is its natural size.
  virtual Result<void> set_zoom(WindowId window, double zoom) = 0;

  // --- Application ----------------------------------------------------------------------------
  // The name the desktop shows for the running application.
  virtual std::string app_display_name() const = 0;
  // Installs the menu as the application menu; nullptr removes it.
  virtual Result<void> set_app_menu(const Menu* menu) = 0;
  // Gives the window a menu of its own in place of the application menu; nullptr gives it the
  // application menu back. Fails when there is no such window.
  virtual Result<void> set_window_menu(WindowId window, const Menu* menu) = 0;
  // Shows the menu as a pop-up over the window's web view: at the point (web view coordinates,
  // logical points) or, without one, at the pointer. Its items report as the application
  // menu's do. Fails when there is no such window.
  virtual Result<void> popup_menu(WindowId window, const Menu& menu,
                                  std::optional<Position> at) = 0;
  virtual void show_about(const AboutInfo& info) = 0;

  // --- Images --------------------------------------------------------------------------------
  // Decodes an encoded picture (PNG, JPEG, GIF, BMP, ICO and the other formats the desktop
  // reads); fails with a text that says why. Callable from any thread.
  virtual Result<RgbaImage> decode_image(std::string_view encoded) const = 0;

  // --- Opening and revealing ------------------------------------------------------------------
  // Callable from any thread. A target is always handed on as one argument, never to a shell.
  // Hands a URL or a path to the desktop's default handler and returns once that has started,
  // without waiting for it; fails with the system's text when it cannot be started.
  virtual Result<void> open_with_default(const std::string& target) = 0;
  // Opens the target with the named application and waits for the launcher to end; fails with
  // "Launcher <command line> failed with <exit status>" when it does not succeed.
  virtual Result<void> open_with_application(const std::string& target,
                                             const std::string& application) = 0;
  // Asks the file manager for one window showing these items (file URLs) selected.
  virtual Result<void> reveal(const std::vector<std::string>& file_urls) = 0;
};

}  // namespace vantorel::desktop
