// What the GTK desktop reports of a window agrees with what the X server and the page itself
// report for the same real window: its place and size, its title, its content area, and the
// maximise toggle. The virtual display has no window manager, so a small stand-in plays the
// manager's part for maximising: it answers the window's state requests on the root window.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop_gtk/gtk_desktop.hpp"
#include "tests/gtk/gtk_test_support.hpp"

// Last: Xlib's macros (None, True, Status) would otherwise reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace vantorel::gtk {
namespace {

// Plays a window manager's part for _NET_WM_STATE requests: adds, removes or toggles the asked
// states in the window's _NET_WM_STATE property, which GDK reads back as the window's state.
class StateRequestAnswerer {
 public:
  StateRequestAnswerer() : root_(gdk_get_default_root_window()) {
    display_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    net_wm_state_ = XInternAtom(display_, "_NET_WM_STATE", False);
    maximized_vert_ = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    // The requests go to the root window for whoever watches its substructure; a filter on
    // every window sees them, as GDK keeps them from the root window's own filters.
    XWindowAttributes root{};
    XGetWindowAttributes(display_, GDK_WINDOW_XID(root_), &root);
    XSelectInput(display_, GDK_WINDOW_XID(root_), root.your_event_mask | SubstructureNotifyMask);
    gdk_window_add_filter(nullptr, on_event, this);
  }
  ~StateRequestAnswerer() { gdk_window_remove_filter(nullptr, on_event, this); }
  StateRequestAnswerer(const StateRequestAnswerer&) = delete;
  StateRequestAnswerer& operator=(const StateRequestAnswerer&) = delete;

  // How many requests asked to maximise or to unmaximise.
  int maximise_requests() const { return maximise_requests_; }

 private:
  static GdkFilterReturn on_event(GdkXEvent* raw, GdkEvent*, gpointer data) {
    auto* self = static_cast<StateRequestAnswerer*>(data);
    auto* event = static_cast<XEvent*>(raw);
    if (event->type != ClientMessage || event->xclient.message_type != self->net_wm_state_)
      return GDK_FILTER_CONTINUE;
    if (static_cast<Atom>(event->xclient.data.l[1]) == self->maximized_vert_)
      ++self->maximise_requests_;
    auto& states = self->states_[event->xclient.window];
    const long action = event->xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
    for (int i = 1; i <= 2; ++i) {
      const auto atom = static_cast<Atom>(event->xclient.data.l[i]);
      if (atom == None)
        continue;
      const bool has = states.contains(atom);
      if (action == 1 || (action == 2 && !has)) {
        states.insert(atom);
      } else {
        states.erase(atom);
      }
    }
    std::vector<Atom> list(states.begin(), states.end());
    XChangeProperty(self->display_, event->xclient.window, self->net_wm_state_, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                    static_cast<int>(list.size()));
    return GDK_FILTER_REMOVE;
  }

  GdkWindow* root_;
  Display* display_ = nullptr;
  Atom net_wm_state_ = None;
  Atom maximized_vert_ = None;
  int maximise_requests_ = 0;
  std::map<::Window, std::set<Atom>> states_;
};

// The page's own view of its viewport, "<innerWidth>x<innerHeight>"; none until it answers.
std::optional<std::string> page_viewport(ScopedGtkTest& gtk, WebKitWebView* view) {
  struct Answer {
    bool done = false;
    std::optional<std::string> text;
  } answer;
  webkit_web_view_evaluate_javascript(
      view, "innerWidth + 'x' + innerHeight", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        a->done = true;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value == nullptr)
          return;
        char* text = jsc_value_to_string(value);
        a->text = text;
        g_free(text);
        g_object_unref(value);
      },
      &answer);
  gtk.spin_until([&] { return answer.done; });
  return answer.text;
}

TEST(WindowState, AgreesWithTheXServerAndThePage) {
  ScopedGtkTest gtk;
  auto owned_desktop = std::make_unique<GtkDesktop>("com.vantorel.test.window_state");
  GtkDesktop& desktop = *owned_desktop;
  ASSERT_TRUE(desktop.register_instance().ok());
  StateRequestAnswerer window_manager;

  desktop::WindowOptions window_options;
  window_options.settings.title = "window state";
  window_options.settings.width = 640;
  window_options.settings.height = 400;
  window_options.position = Position{120, 90};
  const auto id = desktop.create_window(window_options);
  ASSERT_TRUE(id.ok()) << id.error().message;
  desktop::WebviewOptions webview_options;
  webview_options.label = "window state";
  webview_options.url = "about:blank";
  ASSERT_TRUE(desktop.create_webview(*id, std::move(webview_options)).ok());

  GtkWidget* window = toplevel_titled("window state");
  ASSERT_NE(window, nullptr);
  WebKitWebView* view = nullptr;
  find_web_view(window, &view);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(gtk.spin_until([&] {
    return gtk_widget_get_mapped(window) && gtk_widget_get_allocated_width(GTK_WIDGET(view)) > 1 &&
           !webkit_web_view_is_loading(view);
  }));
  gtk.spin_idle();

  const auto state = desktop.window_state(*id);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->scale_factor, 1);  // so pixels and points agree below

  // Place, size and title as the X server has them (no manager's frame on this display).
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const ::Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(x, xid, &attributes), 0);
  int root_x = 0;
  int root_y = 0;
  ::Window child = 0;
  XTranslateCoordinates(x, xid, DefaultRootWindow(x), 0, 0, &root_x, &root_y, &child);
  EXPECT_EQ(state->outer_position, (desktop::PixelPoint{root_x, root_y}));
  EXPECT_EQ(state->outer_size, (desktop::PixelSize{attributes.width, attributes.height}));
  char* x_title = nullptr;
  ASSERT_NE(XFetchName(x, xid, &x_title), 0);
  EXPECT_EQ(state->title, x_title);
  XFree(x_title);

  // The content area is what the page sees as its viewport, and lies inside the window.
  EXPECT_EQ(page_viewport(gtk, view), std::to_string(state->inner_size.width) + "x" +
                                          std::to_string(state->inner_size.height));
  EXPECT_EQ(state->inner_size, (desktop::PixelSize{640, 400}));
  EXPECT_GE(state->inner_position.x, state->outer_position.x);
  EXPECT_GT(state->inner_position.y, state->outer_position.y);  // under the title bar
  EXPECT_LE(state->inner_position.x + state->inner_size.width,
            state->outer_position.x + state->outer_size.width);
  EXPECT_LE(state->inner_position.y + state->inner_size.height,
            state->outer_position.y + state->outer_size.height);
  const auto bounds = desktop.webview_bounds(*id);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(*bounds, (desktop::PixelRect{{0, 0}, state->inner_size}));

  EXPECT_TRUE(state->visible);
  EXPECT_TRUE(state->resizable);
  EXPECT_TRUE(state->decorated);
  EXPECT_FALSE(state->maximized);

  // The maximise toggle asks the manager, and the window's state follows its answer both ways.
  auto maximized = [&] {
    const auto now = desktop.window_state(*id);
    const bool gdk =
        (gdk_window_get_state(gtk_widget_get_window(window)) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    EXPECT_EQ(now->maximized, gdk);
    return now->maximized;
  };
  desktop.toggle_maximized(*id);
  EXPECT_TRUE(gtk.spin_until([&] { return maximized(); }));
  desktop.toggle_maximized(*id);
  EXPECT_TRUE(gtk.spin_until([&] { return !maximized(); }));
  EXPECT_EQ(window_manager.maximise_requests(), 2);

  // Monitors: Xvfb's one screen, as the X server sizes it.
  const auto monitors = desktop.monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].area,
            (desktop::PixelRect{
                {0, 0}, {DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))}}));
  EXPECT_TRUE(desktop.cursor_position().has_value());

  desktop.destroy_window(*id);
  gtk.spin_idle();
}

}  // namespace
}  // namespace vantorel::gtk
