// What a web view is made with: its page, scripts, schemes and hooks.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/gl_compositing.hpp"
#include "desktop/ids.hpp"
#include "desktop/load_failure.hpp"
#include "desktop/origin_rules.hpp"
#include "desktop/page_requests.hpp"
#include "desktop/posted_message.hpp"
#include "desktop/scheme_request.hpp"

namespace vantorel::desktop {

enum class FrameScope { MainFrameOnly, AllFrames };

struct PageScript {
  std::string source;
  FrameScope frames = FrameScope::MainFrameOnly;
};

enum class PageLoadEvent { Started, Finished };

enum class NavigationDecision { Allow, Refuse };

// Where a web view keeps cookies, local storage and caches.
struct SiteDataDirectories {
  std::string data;
  std::string cache;
  auto operator<=>(const SiteDataDirectories&) const = default;
};

// What a web view reports to the core, and the questions it asks it. Called on the main thread.
// A desktop lets go of all of them at once, by assigning an empty value, when the core is gone.
struct WebviewHooks {
  // What pages post on the post (window.ipc.postMessage, which the web view gives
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
  // The most bytes of UTF-8 a text posted on the post may have to be handed to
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
  // Editable fields are spell-checked in the languages of the user's locale
  // (desktop/spelling.hpp): misspellings are underlined and the context menu offers
  // corrections. Every web view of a web context shares the setting.
  bool spell_checking = false;
  // The user's word on how the engine paints; with "auto" the desktop decides from the machine's
  // GL (gl_compositing.hpp).
  GlCompositingOverride gl_compositing = GlCompositingOverride::Auto;
  std::optional<Color> background_color;
  std::optional<std::string> user_agent;
  // None: site data lives in memory only and is gone when the process ends.
  std::optional<SiteDataDirectories> site_data;
};

}  // namespace vantorel::desktop
