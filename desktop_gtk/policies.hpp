// The web view's answers to pages, carried out as the core's hooks decide them: navigations,
// new windows, downloads of responses the engine cannot show, script dialogs, permissions
// (devices, notifications, reading the clipboard), and what activating a page's notification
// does.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

class Policies {
 public:
  // Connects to the view's signals; disconnects when destroyed. The hooks are read at each
  // request and must outlive this; a missing hook gets the refusing answer (a navigation
  // proceeds).
  Policies(WebKitWebView* view, const desktop::WebviewHooks& hooks);
  ~Policies();
  Policies(const Policies&) = delete;
  Policies& operator=(const Policies&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self) noexcept;
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self) noexcept;
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self) noexcept;
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*,
                                        gpointer self) noexcept;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification*, gpointer) noexcept;

  void decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) const;
  void answer_permission(WebKitPermissionRequest* request) const;

  WebKitWebView* view_;
  const desktop::WebviewHooks& hooks_;
  std::string committed_uri_;  // the URL of the document on show
  std::vector<gulong> handlers_;
};

}  // namespace vantorel::gtk
