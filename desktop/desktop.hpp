// The seam between the shell's core and a desktop (GTK + WebKitGTK, or AppKit + WebKit). Everything
// crosses as plain values; events come back through the std::function members of the option
// structs. A desktop decides no product rule: it converts.
#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/line_budget.hpp"
#include "base/result.hpp"
#include "config/rgba_image.hpp"
#include "config/window_settings.hpp"
#include "desktop/gl_compositing.hpp"
#include "desktop/menu_model.hpp"
#include "desktop/origin_rules.hpp"
#include "desktop/page_requests.hpp"

namespace vantorel::desktop {

// A number that names one thing of one kind. Window and document numbers are both counters;
// as types of their own, one cannot be passed where the other is meant.
template <class Kind>
struct Id {
  std::uint64_t value = 0;
  auto operator<=>(const Id&) const = default;
};

// A window of the desktop. Numbers are never reused for another window.
using WindowId = Id<struct WindowKind>;

using Headers = std::vector<std::pair<std::string, std::string>>;

// What became of a request's body before the handler got it.
enum class BodyState {
  Complete,    // `body` holds all of it (empty for a request without one)
  NotRead,     // the handler's allowance was nothing: `body` is empty
  TooLarge,    // it is larger than the handler's allowance: `body` is empty
  Unreadable,  // the engine could not give it (a read error): `body` is empty
};

// A request that a web view made to one of the shell's schemes.
struct SchemeRequest {
  std::string method;
  std::string uri;
  Headers headers;
  std::string body;
  BodyState body_state = BodyState::Complete;
};

struct SchemeResponse {
  int status = 200;
  Headers headers;
  std::string body;
};

// Finishes one scheme request. Callable from any thread, exactly once.
using Responder = std::function<void(SchemeResponse)>;

// Answers the requests of one scheme. Called on the main thread with the label of the web view
// that asked; may answer later and from another thread through the responder.
using SchemeHandler =
    std::function<void(const std::string& webview_label, SchemeRequest request, Responder respond)>;

// How many bytes of a request's body its handler takes, decided from the method, URL and headers
// (the request's body is still empty) before anything of the body is read. Zero: the body is not
// read at all. Called on the main thread with the label of the web view that asked.
using BodyAllowance =
    std::function<std::size_t(const std::string& webview_label, const SchemeRequest& head)>;

// One scheme of a web view: its word, its handler, and what it lets a body cost. Without an
// allowance no body is ever read. `lines` is the budget of the lines its requests can make the
// desktop write (a request dropped without an answer, a body that could not be read): pages
// send requests as fast as they like, so the shell's endpoints share the one budget of every
// line pages can cause (without one, the desktop core holds the lines to a budget of its own).
// It is shared, not borrowed, because a request's responder may outlive the core.
struct SchemeEndpoint {
  std::string scheme;
  SchemeHandler handler;
  BodyAllowance body_allowance;
  std::shared_ptr<LineBudget> lines;
};

// One document a web view showed: scripts for it run only while it is on show. Numbers are
// never reused for another document.
using DocumentId = Id<struct DocumentKind>;

// A text a page posted on the web view's message channel (window.ipc.postMessage). Not to be
// confused with a page's channels (ChannelMessage), which carry what commands stream to a page.
struct PostedMessage {
  std::string url;      // of the document that posted, read when it posted
  DocumentId document;  // that document
  // The text where the engine holds it, valid only while the hook runs: the desktop copies none
  // of it, so a text the core refuses unread costs the shell nothing of its own.
  std::string_view text;
  // The engine's text is longer than the web view's posted_message_limit: the desktop neither
  // copied nor converted any of it, and `text` is empty.
  bool too_large = false;
};

enum class FrameScope { MainFrameOnly, AllFrames };

struct PageScript {
  std::string source;
  FrameScope frames = FrameScope::MainFrameOnly;
};

enum class PageLoadEvent { Started, Finished };

// Why a page could not be loaded, as the desktop tells it from the engine's error.
enum class LoadFailureKind {
  Offline,       // no network to reach the host with (the network or the host is unreachable)
  HostNotFound,  // the host's name does not resolve
  Refused,       // nothing listens on the host's port
  Reset,         // the connection was closed or reset before the page came
  TimedOut,
  Certificate,  // the server's certificate is not trusted, or the secure connection failed
  HttpStatus,   // the server answered with an error status and no page of its own
  NotShown,     // the engine would not show the response (policy): the page stays as it was
  Other,
};

// What is wrong with a server's certificate; several may hold at once.
struct CertificateProblems {
  bool unknown_authority = false;  // signed by an authority the system does not trust
  bool wrong_host = false;         // made out for another host
  bool not_yet_valid = false;
  bool expired = false;
  bool revoked = false;
  bool insecure = false;  // a weak algorithm
  bool other = false;
  bool operator==(const CertificateProblems&) const = default;
};

// A load of a top-level page that failed. Everything but the kind comes from outside the shell
// (the URL from the page, the message from the engine) and is shown only escaped.
struct LoadFailure {
  std::string url;
  LoadFailureKind kind = LoadFailureKind::Other;
  std::string message;              // the engine's text
  int http_status = 0;              // HttpStatus only
  CertificateProblems certificate;  // Certificate only
};

// The page a web view shows in place of one that failed to load: HTML of the shell's own. The
// desktop shows it as the failed page's stand-in, under the failed URL, so that a reload loads
// that URL and the back/forward list gets no entry of its own; the document gets no URL of the
// shell's (it is of no origin the bridge grants anything).
struct FailurePage {
  std::string html;
};
enum class NavigationDecision { Allow, Refuse };

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct MonitorInfo {
  LogicalRect work_area;    // the monitor's usable area in logical points
  double scale_factor = 1;  // physical pixels per logical point
  // What the desktop draws around a window's content on this screen, on each side, in logical
  // points (the resize edges of a window where no compositor draws its shadow). A window fitted
  // to the work area leaves room for it.
  double frame = 0;
};

// A point and a size in physical pixels of the screen (the logical points of the desktop times
// the scale factor), which is what the window commands report.
struct PixelPoint {
  std::int64_t x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
struct PixelSize {
  std::int64_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
struct PixelRect {
  PixelPoint position;
  PixelSize size;
  bool operator==(const PixelRect&) const = default;
  bool contains(PixelPoint p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.width &&
           p.y < position.y + size.height;
  }
};

// One monitor of the screen, in physical pixels.
struct Monitor {
  std::string name;  // the connector's or model's name; may be empty
  PixelRect area;
  PixelRect work_area;  // the area without panels and docks
  double scale_factor = 1;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// What a window is at the moment it is asked. Positions are on the screen, sizes in physical
// pixels; "inner" is the content area (what the web view fills), "outer" the whole window with
// the frame the window manager or GTK draws around it.
struct WindowState {
  std::string title;
  PixelPoint inner_position, outer_position;
  PixelSize inner_size, outer_size;
  double scale_factor = 1;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool always_on_top = false;
  bool enabled = true;  // takes input
  Theme theme = Theme::Light;
};

struct WindowOptions {
  WindowSettings settings;
  std::optional<Position> position;  // the placement the core chose, in logical points
};

// Where a web view keeps cookies, local storage and caches.
struct SiteDataDirectories {
  std::string data;
  std::string cache;
  auto operator<=>(const SiteDataDirectories&) const = default;
};

// What a web view reports to the core, and the questions it asks it. Called on the main thread.
// A desktop lets go of all of them at once, by assigning an empty value, when the core is gone.
struct WebviewHooks {
  // What pages post on the message channel (window.ipc.postMessage, which the web view gives
  // every top-level document). Without this hook what pages post is dropped.
  std::function<void(const PostedMessage&)> on_posted_message;
  // A new top-level document begins (before its own scripts run): its URL and number.
  std::function<void(const std::string& url, DocumentId document)> on_document;
  std::function<NavigationDecision(const std::string& url)> on_navigation;
  std::function<void(PageLoadEvent, const std::string& url)> on_page_load;
  std::function<void()> on_web_process_terminated;
  // A top-level page could not be loaded (the server cannot be reached, the name does not
  // resolve, the certificate is not trusted, …). The answer is the page to show in its place;
  // none leaves what the engine does (its own error page, or the page as it was for a response it
  // would not show). The stand-in's loading is not reported through on_page_load (its document
  // is reported through on_document, as any). A load the user or the page cancelled is not a
  // failure.
  std::function<std::optional<FailurePage>(const LoadFailure&)> on_load_failed;
  // What the page asks of the view besides navigations (see page_requests.hpp). A question
  // without a hook gets the refusing answer: no dialog, no window, no download, no device.
  std::function<ScriptDialogAnswer(const ScriptDialog&)> on_script_dialog;
  // A page asked for a new window (window.open, a link to another window). The desktop opens
  // none by itself.
  std::function<void(const std::string& url)> on_new_window;
  std::function<DownloadDecision(const std::string& url)> on_download;
  std::function<PermissionAnswer(const PermissionRequest&)> on_permission_request;
  std::function<void(const SideButtonEvent&)> on_side_button;
};

struct WebviewOptions {
  std::string label;
  std::string url;  // "about:blank" loads nothing
  // Installed at document start, in this order.
  std::vector<PageScript> page_scripts;
  // One handler per scheme word.
  std::vector<SchemeEndpoint> scheme_handlers;
  // Schemes of those whose handlers can admit only the shell's own pages, by their word, with the
  // rules that say which pages those are (the bridge's classing, bridge/origin_class.hpp). A
  // desktop that can tell the sending page inside the engine's page process stops every other
  // page's request to them there, before its body leaves that process; the handler still judges
  // every request that reaches it.
  std::map<std::string, OriginRules> guarded_schemes;
  WebviewHooks hooks;
  // The most bytes of UTF-8 a text posted on the message channel may have to be handed to
  // on_posted_message; the length is read from the engine's own value before any of it is copied.
  std::size_t posted_message_limit = std::numeric_limits<std::size_t>::max();

  bool visible = true;
  bool focused = true;
  bool transparent = false;
  bool javascript_disabled = false;
  bool autoplay = true;
  bool back_forward_gestures = false;
  bool drag_handling = true;
  // Web automation was asked for when the application started: the web view's context lets
  // automation sessions (a WebDriver's) start.
  bool web_automation = false;
  // This web view is the one such a session drives: it is made as controlled by automation and
  // is the answer to the session's requests for a browsing context.
  bool automation_target = false;
  // The engine's developer extras: the context menu's "Inspect Element" and the inspector. Off in
  // the product; on in a development build or with the environment's switch, never by a page.
  bool developer_extras = false;
  // The user's word on how the engine paints; with "auto" the desktop decides from the machine's
  // GL (gl_compositing.hpp).
  GlCompositingOverride gl_compositing = GlCompositingOverride::Auto;
  std::optional<Color> background_color;
  std::optional<std::string> user_agent;
  // None: site data lives in memory only and is gone when the process ends.
  std::optional<SiteDataDirectories> site_data;
};

enum class DragKind { Enter, Over, Drop, Leave };

struct DragEvent {
  DragKind kind = DragKind::Enter;
  std::vector<std::string> paths;  // Enter and Drop
  Position position;               // web view coordinates, origin top left
};

struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::string> copyright;
  std::optional<std::string> credits;
};

// What the desktop reports to the core while its loop runs. All are called on the main thread.
struct LoopHandlers {
  std::function<void()> on_ready;  // first loop iteration
  // The user (or the desktop) asks to close a window. The core answers; on true the desktop
  // destroys the window, which is reported through on_destroyed.
  std::function<bool(WindowId)> on_close_requested;
  std::function<void(WindowId)> on_destroyed;
  std::function<void(WindowId, const DragEvent&)> on_drag;
  // The desktop terminates the application (Quit, session end, signals). No close request and
  // no exit request follow; the core delivers the exit and asks the loop to stop.
  std::function<void()> on_terminate;
  // The desktop's network became available again.
  std::function<void()> on_network_available;
  // A second launch activated this instance.
  std::function<void(bool has_visible_windows)> on_reopen;
  // A menu item that the desktop does not carry out by itself was chosen: About, and the items
  // that pages make. Carries the item's identifier.
  std::function<void(const std::string& item_id)> on_menu_item;
};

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
