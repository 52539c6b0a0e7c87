// The web view's fixed answers to pages: navigations go to the core's hook, downloads and
// undisplayable responses come to nothing, new windows are refused, file inputs get the
// desktop's file chooser, camera and microphone requests get a prompt, script dialogs show
// nothing, and pinch zoom stays off.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

class Policies {
 public:
  using NavigationHook = std::function<desktop::NavigationDecision(const std::string& url)>;

  // Connects to the view's signals; disconnects when destroyed.
  Policies(WebKitWebView* view, NavigationHook on_navigation);
  ~Policies();
  Policies(const Policies&) = delete;
  Policies& operator=(const Policies&) = delete;

  // From now on every navigation proceeds without asking the core.
  void drop_navigation_hook() { on_navigation_ = nullptr; }

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self) noexcept;
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*,
                                        gpointer self) noexcept;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;
  // Shows the prompt for a camera, microphone or screen request; the user's answer settles it.
  void ask_for_device(WebKitWebView* view, WebKitPermissionRequest* request) const;

  WebKitWebView* view_;
  NavigationHook on_navigation_;
  std::string committed_uri_;  // the URL of the document on show
  std::vector<gulong> handlers_;
};

// The origin (scheme://host[:port]) of a URL, for naming a requester to the user; the URL
// itself when it has no host.
std::string origin_of(const char* url);

}  // namespace vantorel::gtk
