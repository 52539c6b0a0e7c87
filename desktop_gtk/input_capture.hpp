// Input the shell takes from the web view before WebKit sees it: every drag over the view
// (reported to the core as enter, over, drop and leave, with file paths and positions) and the
// back and forward side buttons of the mouse (reported to the core, which passes them on to the
// page).
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/side_button_tracker.hpp"

namespace vantorel::gtk {

enum class DragHandling { ShellTakesDrags, LeaveToWebKit };

class InputCapture {
 public:
  using DragReport = std::function<void(const desktop::DragEvent&)>;
  using SideButtonReport = std::function<void(const desktop::SideButtonEvent&)>;

  InputCapture(WebKitWebView* view, DragHandling drags, DragReport drag_report,
               SideButtonReport side_button_report);
  ~InputCapture();
  InputCapture(const InputCapture&) = delete;
  InputCapture& operator=(const InputCapture&) = delete;

 private:
  enum class Awaiting { Nothing, Enter, Drop };

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                                 gpointer self) noexcept;
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self) noexcept;
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time,
                               gpointer self) noexcept;
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*,
                                    guint info, guint time, gpointer self) noexcept;
  static gboolean on_button(GtkWidget*, GdkEventButton*, gpointer self) noexcept;

  void report(desktop::DragKind kind, std::vector<std::string> paths, double x, double y);
  // Asks for the dragged URI list; false when the drag carries none.
  bool request_uris(GdkDragContext* context, guint time);
  void cancel_pending_leave();

  WebKitWebView* view_;
  DragReport report_;
  SideButtonReport side_button_report_;
  std::vector<gulong> handlers_;

  // The drag session: from the first motion to the leave or the drop.
  bool in_session_ = false;
  Awaiting awaiting_ = Awaiting::Nothing;
  double x_ = 0, y_ = 0;
  // GTK sends a leave just before every drop; the leave is reported from an idle callback
  // that a drop following it cancels.
  guint pending_leave_ = 0;

  // The side buttons held down, and the click counting of presses.
  desktop::SideButtonTracker side_buttons_;
  guint last_press_button_ = 0;
  guint32 last_press_time_ = 0;
  int click_count_ = 0;
};

}  // namespace vantorel::gtk
