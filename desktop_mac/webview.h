// One WKWebView built from the core's WebviewOptions: its configuration (data store, the shell's
// schemes, the page scripts at document start, the "ipc" post, preferences), page-load
// reports, the documents the post names, and the policies and input capture of the view.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop_mac/input_capture.h"
#include "desktop_mac/policies.h"

@class VantorelPost;

namespace vantorel::mac {

// The version of the system's WebKit ("CFBundleVersion" of com.apple.WebKit), or none when it
// cannot be read.
std::optional<std::string> webkit_runtime_version();

class Webview final : public desktop::ToolkitWebview {
 public:
  // Creates the web view, sized to the frame, and starts loading its URL. Main thread only. A
  // hook the options leave empty gets its default answer (desktop/default_answers.hpp).
  static Result<std::unique_ptr<Webview>> create(
      desktop::WebviewOptions options, NSRect frame,
      std::function<void(const desktop::DragEvent&)> on_drag);
  ~Webview() override;
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;

  VantorelWebView* view() const { return view_; }
  const desktop::WebviewHooks& hooks() const { return options_.hooks; }
  // The URL of the document on show: the last one committed.
  const std::string& committed_url() const { return committed_url_; }

  void evaluate_script(const std::string& script) override;
  // Runs the script in that document only; nothing runs once the view shows another.
  void evaluate_in_document(desktop::DocumentId document, const std::string& script) override;
  Result<void> reload() override;
  void set_zoom(double zoom) override;
  Result<void> print();
  // Lets go of every hook and scheme handler of the core, which answer with their defaults from
  // now on: the loop has ended.
  void detach_hooks() override;

  // From the policies' navigation delegate: a navigation committed or finished. The stand-in
  // for a failed page is not the page's, so its loading is not reported.
  void page_committed(WKNavigation* navigation);
  void page_finished(WKNavigation* navigation);
  // A top-level load failed: the core's page for it, if it gives one, stands in for the failed
  // page. WKWebView has no public way to show HTML under a URL it did not load, so the stand-in
  // is local content of no origin (about:blank), and a reload while it is on show loads the
  // failed URL again (docs/mac.md).
  void load_failed(const desktop::LoadFailure& failure);
  // From the post's message handler, on the main thread: what the post script posted.
  void on_post(NSDictionary* body, WKFrameInfo* frame);

 private:
  explicit Webview(desktop::WebviewOptions options);

  desktop::WebviewOptions options_;  // its hooks; the rest is applied at creation
  VantorelWebView* view_ = nil;
  VantorelPolicies* policies_ = nil;
  VantorelPost* post_ = nil;
  NSArray* scheme_handlers_ = nil;
  std::string committed_url_;
  // The stand-in for a failed page while it loads, and the failed URL while it is on show.
  WKNavigation* stand_in_ = nil;
  std::string failed_url_;
  // The document on show as the post named it: its token and the number the core knows.
  std::string document_token_;
  desktop::DocumentId document_;
  std::uint64_t next_document_ = 1;
};

}  // namespace vantorel::mac
