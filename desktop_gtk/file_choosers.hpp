// The desktop's file chooser for a page's file inputs: each chooser is modal to the view's window
// and answers the engine's request, or cancels it when it goes unanswered.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>

#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

class FileChoosers {
 public:
  // Connects to the view's file-chooser requests; disconnects, and destroys the choosers still
  // open, when destroyed.
  explicit FileChoosers(WebKitWebView* view);
  ~FileChoosers();
  FileChoosers(const FileChoosers&) = delete;
  FileChoosers& operator=(const FileChoosers&) = delete;

  // Destroys the file choosers open now, unanswered: the application is quitting.
  void close();

 private:
  static gboolean on_run(WebKitWebView*, WebKitFileChooserRequest*, gpointer self) noexcept;

  WebKitWebView* view_;
  gulong handler_;
  // The file choosers open now. Nothing else holds them (a native dialog is kept alive by whoever
  // shows it): each goes when answered, or with the view.
  std::map<std::uint64_t, GObjectPtr<GtkFileChooserNative>> choosers_;
  std::uint64_t last_chooser_ = 0;
};

}  // namespace vantorel::gtk
