/*
 * Turns the drag and mouse-button signals of the web view into reports to two callbacks, ahead of
 * WebKit's own handling. The first motion of a drag opens a session; when the drag offers a URI
 * list, the enter report waits until that data arrives, and so does the report of a drop.
 * awaiting_ tells the data handler which of the two it is completing, while x_ and y_ hold the
 * latest position for it. Side buttons take a separate path through a tracker and a click counter.
 */
#include "desktop_gtk/input_capture.hpp"

#include <gtk/gtk.h>

#include <optional>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {
namespace {

// Interning gives the same atom for the same name, which lets request_uris find it in the target
// list by plain pointer comparison.
GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// The local file paths among the dragged URIs, as UTF-8 with invalid sequences replaced.
std::vector<std::string> file_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris)
    return paths;
  for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
    // An address such as an https link yields null here, so the result can be shorter than the
    // dragged list, or empty.
    GCharPtr filename(g_filename_from_uri(*uri, nullptr, nullptr));
    if (!filename)
      continue;  // not a local file
    GCharPtr display(g_filename_display_name(filename.get()));
    paths.emplace_back(display.get());
  }
  return paths;
}

// X11 and Wayland number the back button 8 and the forward button 9.
std::optional<desktop::SideButton> side_button(guint desktop_button) {
  switch (desktop_button) {
    case 8:
      return desktop::SideButton::Back;
    case 9:
      return desktop::SideButton::Forward;
    default:
      return std::nullopt;
  }
}

// GDK numbers the middle button 2 and the right button 3, hence the crossed order of the masks. It
// has masks for buttons 1 to 5 only, so a held side button cannot show up in these bits.
std::uint32_t pointer_buttons(guint state) {
  using namespace desktop::dom_buttons;
  std::uint32_t bits = 0;
  if (state & GDK_BUTTON1_MASK)
    bits |= kPrimary;
  if (state & GDK_BUTTON3_MASK)
    bits |= kSecondary;
  if (state & GDK_BUTTON2_MASK)
    bits |= kAuxiliary;
  return bits;
}

}  // namespace

InputCapture::InputCapture(WebKitWebView* view, DragHandling drags, DragReport drag_report,
                           SideButtonReport side_button_report)
    : view_(view),
      report_(std::move(drag_report)),
      side_button_report_(std::move(side_button_report)) {
  // Connected without G_CONNECT_AFTER, these run before WebKit's own class handlers; returning
  // TRUE (or stopping the emission) keeps WebKit from seeing the event at all.
  if (drags == DragHandling::ShellTakesDrags) {
    handlers_.push_back(g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), this));
    handlers_.push_back(g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), this));
    handlers_.push_back(g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), this));
    handlers_.push_back(
        g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), this));
  }
  handlers_.push_back(g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), this));
  handlers_.push_back(g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), this));
}

InputCapture::~InputCapture() {
  // The idle callback and the signal handlers hold a bare pointer to this object, so both must be
  // gone before it is.
  cancel_pending_leave();
  for (gulong id : handlers_)
    disconnect_handler(view_, id);
}

void InputCapture::report(desktop::DragKind kind, std::vector<std::string> paths, double x,
                          double y) {
  if (!report_)
    return;
  desktop::DragEvent event;
  event.kind = kind;
  event.paths = std::move(paths);
  event.position = Position{x, y};
  guarded("reporting a drag", [&] { report_(event); });
}

// True means only that the request was made. The data comes to on_drag_data_received, which relies
// on the caller having set awaiting_ to know what it is for.
bool InputCapture::request_uris(GdkDragContext* context, guint time) {
  GList* targets = gdk_drag_context_list_targets(context);
  if (g_list_find(targets, uri_list_atom()) == nullptr)
    return false;
  gtk_drag_get_data(GTK_WIDGET(view_), context, uri_list_atom(), time);
  return true;
}

void InputCapture::cancel_pending_leave() {
  if (pending_leave_ != 0) {
    // The id is zeroed here and in the idle callback itself, so a source that has already gone is
    // not removed again.
    g_source_remove(pending_leave_);
    pending_leave_ = 0;
  }
}

gboolean InputCapture::on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y,
                                      guint time, gpointer data) noexcept {
  auto* self = static_cast<InputCapture*>(data);
  // A motion that arrives before the queued leave has run keeps the session open, so it counts as
  // a further motion and not as a second enter.
  self->cancel_pending_leave();
  self->x_ = x;
  self->y_ = y;
  if (!self->in_session_) {
    self->in_session_ = true;
    // The enter event carries the paths, which arrive asynchronously.
    if (self->request_uris(context, time)) {
      self->awaiting_ = Awaiting::Enter;
    } else {
      self->report(desktop::DragKind::Enter, {}, x, y);
    }
  } else if (self->awaiting_ != Awaiting::Enter) {
    // While the enter still waits for its paths, a motion only updates x_ and y_; reporting it
    // would put an over ahead of its enter.
    self->report(desktop::DragKind::Over, {}, x, y);
  }
  // The source learns from this status that a copy would be accepted here; a handler that returns
  // TRUE for a motion has to give one.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void InputCapture::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint,
                                 gpointer data) noexcept {
  auto* self = static_cast<InputCapture*>(data);
  // This signal has no return value to claim it with, so stopping the emission is what keeps
  // WebKit's handler from running.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!self->in_session_ || self->pending_leave_ != 0)
    return;
  self->pending_leave_ = g_idle_add(
      [](gpointer data) noexcept -> gboolean {
        auto* self = static_cast<InputCapture*>(data);
        self->pending_leave_ = 0;
        self->in_session_ = false;
        // URI data that still arrives after this finds nothing awaited and is not reported.
        self->awaiting_ = Awaiting::Nothing;
        self->report(desktop::DragKind::Leave, {}, 0, 0);
        return G_SOURCE_REMOVE;
      },
      self);
}

gboolean InputCapture::on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                    gpointer data) noexcept {
  auto* self = static_cast<InputCapture*>(data);
  self->cancel_pending_leave();
  self->x_ = x;
  self->y_ = y;
  // With the data on its way, the session stays open and on_drag_data_received finishes the drag;
  // otherwise both are settled here.
  if (self->request_uris(context, time)) {
    self->awaiting_ = Awaiting::Drop;
  } else {
    self->in_session_ = false;
    self->awaiting_ = Awaiting::Nothing;
    self->report(desktop::DragKind::Drop, {}, x, y);
    gtk_drag_finish(context, TRUE, FALSE, time);
  }
  return TRUE;
}

void InputCapture::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                         GtkSelectionData* selection, guint, guint time,
                                         gpointer data) noexcept {
  auto* self = static_cast<InputCapture*>(data);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  // Taken and cleared before the report runs, so that a further delivery, even one during the
  // callback, is not reported twice.
  const Awaiting awaiting = self->awaiting_;
  self->awaiting_ = Awaiting::Nothing;
  guarded("reading the dragged files", [&] {
    if (awaiting == Awaiting::Enter) {
      // Motions since the request have moved x_ and y_, so the enter carries the latest position
      // and not the one where the drag came in.
      self->report(desktop::DragKind::Enter, file_paths(selection), self->x_, self->y_);
    } else if (awaiting == Awaiting::Drop) {
      self->in_session_ = false;
      self->report(desktop::DragKind::Drop, file_paths(selection), self->x_, self->y_);
      gtk_drag_finish(context, TRUE, FALSE, time);
    }
  });
}

gboolean InputCapture::on_button(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
  auto* self = static_cast<InputCapture*>(data);
  const auto button = side_button(event->button);
  if (!button)
    return FALSE;  // every other button takes WebKit's way
  // Double and triple presses arrive as extra events after the single ones: the single press
  // already went to the page.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
    return TRUE;

  // Double and triple presses have returned above, so whatever is not a single press here is a
  // release.
  desktop::SideButtonEvent side = self->side_buttons_.track(
      event->type == GDK_BUTTON_PRESS ? desktop::SideButtonAction::Press
                                      : desktop::SideButtonAction::Release,
      *button, pointer_buttons(event->state));
  if (event->type == GDK_BUTTON_PRESS) {
    // A press soon after a press of the same button continues the click series, as the
    // desktop's double-click time says; a release reports the count of its press.
    gint double_click_ms = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
    // The times are unsigned 32-bit milliseconds, so the difference survives a wrap: a press at
    // 4294967200 and the next at 100 are 196 ms apart, and with a limit of 400 the count goes from
    // 1 to 2. last_press_button_ starts at 0, which is neither 8 nor 9, so the first press counts
    // as 1.
    const bool continues =
        event->button == self->last_press_button_ &&
        event->time - self->last_press_time_ <= static_cast<guint32>(double_click_ms);
    self->click_count_ = continues ? self->click_count_ + 1 : 1;
    self->last_press_button_ = event->button;
    self->last_press_time_ = event->time;
  }
  // A release that comes before any press was seen finds a count of 0 and reports 1.
  side.click_count = self->click_count_ > 0 ? self->click_count_ : 1;
  side.x = event->x;
  side.y = event->y;
  side.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  side.meta = (event->state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  side.shift = (event->state & GDK_SHIFT_MASK) != 0;
  side.alt = (event->state & GDK_MOD1_MASK) != 0;
  guarded("reporting a side button", [&] {
    if (self->side_button_report_)
      self->side_button_report_(side);
  });
  return TRUE;
}

}  // namespace vantorel::gtk
