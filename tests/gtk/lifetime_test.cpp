// What the GTK layer makes for a window goes with the window: closing it finalises the toplevel,
// the web view and its content manager, and the web contexts go with the desktop, in the manner of
// the engine's own tests, which fail when an object a test made is still alive at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/gtk_desktop.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

TEST(Lifetime, AWindowAndItsWebViewAreFinalisedWhenTheWindowIsDestroyed) {
  ScopedGtkTest gtk;
  auto owned_desktop = std::make_unique<GtkDesktop>("com.vantorel.test.lifetime");
  GtkDesktop& desktop = *owned_desktop;
  ASSERT_TRUE(desktop.register_instance().ok());

  desktop::WindowOptions window_options;
  window_options.settings.title = "lifetime";
  window_options.settings.title_bar_style = TitleBarStyle::Overlay;
  const auto id = desktop.create_window(window_options);
  ASSERT_TRUE(id.ok()) << id.error().message;
  desktop::WebviewOptions webview_options;
  webview_options.label = "lifetime";
  webview_options.url = "about:blank";
  webview_options.hooks.on_posted_message = [](const desktop::PostedMessage&) {};
  ASSERT_TRUE(desktop.create_webview(*id, std::move(webview_options)).ok());
  gtk.spin_idle();

  GtkWidget* window = toplevel_titled("lifetime");
  ASSERT_NE(window, nullptr);
  WebKitWebView* view = nullptr;
  find_web_view(window, &view);
  ASSERT_NE(view, nullptr);
  WebKitWebContext* context = webkit_web_view_get_context(view);
  GObject* watched[] = {G_OBJECT(window), G_OBJECT(view),
                        G_OBJECT(webkit_web_view_get_user_content_manager(view))};
  // Weak pointers are cleared when an object is disposed, which destroying a widget does while
  // others may still hold it; data attached to an object goes only when it is finalised.
  for (GObject*& object : watched) {
    g_object_set_data_full(object, "vantorel-test-finalised", &object,
                           [](gpointer slot) { *static_cast<GObject**>(slot) = nullptr; });
  }

  desktop.destroy_window(*id);
  const bool all_gone = gtk.spin_until([&] {
    for (GObject* object : watched) {
      if (object != nullptr)
        return false;
    }
    return true;
  });
  for (GObject* object : watched) {
    if (object != nullptr)
      ADD_FAILURE() << G_OBJECT_TYPE_NAME(object) << " outlived its window";
  }
  EXPECT_TRUE(all_gone);

  // The web context, with its data manager, belongs to the desktop and goes with it.
  g_object_set_data_full(G_OBJECT(context), "vantorel-test-finalised", &context,
                         [](gpointer slot) { *static_cast<WebKitWebContext**>(slot) = nullptr; });
  owned_desktop.reset();
  EXPECT_TRUE(gtk.spin_until([&] { return context == nullptr; }))
      << "the web context outlived the desktop";
}

}  // namespace
}  // namespace vantorel::gtk

namespace vantorel::gtk {
namespace {

// The desktop's lifetime contract: once run_loop has returned, no handler, web view hook,
// scheme handler or posted job of the core is called, even while the main loop goes on.
TEST(Lifetime, NothingOfTheCoreIsCalledAfterTheLoopEnds) {
  ScopedGtkTest gtk;
  GtkDesktop desktop("com.vantorel.test.contract");
  ASSERT_TRUE(desktop.register_instance().ok());
  int page_loads = 0;
  int scheme_requests = 0;
  bool late_job_ran = false;
  bool ready = false;

  desktop::LoopHandlers handlers;
  handlers.on_ready = [&] {
    ready = true;
    desktop::WindowOptions window_options;
    window_options.settings.title = "contract";
    const auto id = desktop.create_window(window_options);
    ASSERT_TRUE(id.ok());
    desktop::WebviewOptions options;
    options.label = "contract";
    options.url = "vantorel-contract://localhost/";
    options.hooks.on_page_load = [&](desktop::PageLoadEvent, const std::string&) { ++page_loads; };
    options.scheme_handlers.push_back(desktop::SchemeEndpoint{
        "vantorel-contract",
        [&](desktop::SchemeRequest, desktop::Responder respond) {
          ++scheme_requests;
          respond(desktop::SchemeResponse{200, {{"Content-Type", "text/html"}}, "<p>late</p>"});
        },
        nullptr, nullptr});
    ASSERT_TRUE(desktop.create_webview(*id, std::move(options)).ok());
    desktop.post_to_main_after(std::chrono::milliseconds(100), [&] { late_job_ran = true; });
    desktop.quit(0);
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);
  ASSERT_TRUE(ready);

  // The engine goes on loading the page and the timer comes due, but nothing reaches the core.
  gtk.spin_idle();
  gtk.spin_idle();
  EXPECT_EQ(page_loads, 0);
  EXPECT_EQ(scheme_requests, 0);
  EXPECT_FALSE(late_job_ran);
}

}  // namespace
}  // namespace vantorel::gtk

namespace vantorel::gtk {
namespace {

// A load that fails after the core has let go (its hooks capture what the core owned) reaches no
// hook. The engine's report is raised on the real view once the loop has ended.
TEST(Lifetime, AFailedLoadAfterTheCoreHasLetGoReachesNothing) {
  ScopedGtkTest gtk;
  GtkDesktop desktop("com.vantorel.test.late-failure");
  ASSERT_TRUE(desktop.register_instance().ok());
  int hook_calls = 0;
  WebKitWebView* view = nullptr;

  desktop::LoopHandlers handlers;
  handlers.on_ready = [&] {
    desktop::WebviewOptions options;
    options.url = "about:blank";
    options.hooks.on_load_failed = [&](const desktop::LoadFailure&) {
      ++hook_calls;
      return std::optional<desktop::FailurePage>{};
    };
    options.hooks.on_page_load = [&](desktop::PageLoadEvent, const std::string&) { ++hook_calls; };
    ASSERT_TRUE(open_window(desktop, "late-failure", std::move(options)).ok());
    find_web_view(toplevel_titled("late-failure"), &view);
    desktop.quit(0);
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);
  ASSERT_NE(view, nullptr);

  GErrorPtr error(g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
                                      "Could not connect: Connection refused"));
  gboolean handled = FALSE;
  g_signal_emit_by_name(view, "load-failed", WEBKIT_LOAD_STARTED, "http://127.0.0.1:9/",
                        error.get(), &handled);
  for (const auto event : {WEBKIT_LOAD_STARTED, WEBKIT_LOAD_COMMITTED, WEBKIT_LOAD_FINISHED})
    g_signal_emit_by_name(view, "load-changed", event);
  gtk.spin_idle();
  EXPECT_EQ(hook_calls, 0);
}

// A permission prompt that is open at quit is destroyed unanswered; the engine's request it holds
// goes with it (and the engine denies it).
TEST(Lifetime, NoPromptOrTheRequestItAnswersOutlivesQuit) {
  ScopedGtkTest gtk;
  auto owned_desktop = std::make_unique<GtkDesktop>("com.vantorel.test.dialogs");
  GtkDesktop& desktop = *owned_desktop;
  ASSERT_TRUE(desktop.register_instance().ok());
  GObject* request = nullptr;
  bool asked = false;
  std::function<void()> check;
  int tries = 0;

  SignalArgumentWatch watch("permission-request", &request);

  desktop::LoopHandlers handlers;
  handlers.on_ready = [&] {
    desktop::WebviewOptions options;
    options.url = "vantorel-dialogs://localhost/";
    options.hooks.on_permission_request = [&](const desktop::PermissionRequest&) {
      asked = true;
      return desktop::PermissionAnswer{desktop::PermissionDecision::AskUser, "Allow?", "Test"};
    };
    options.scheme_handlers.push_back(desktop::SchemeEndpoint{
        "vantorel-dialogs",
        [](desktop::SchemeRequest, desktop::Responder respond) {
          respond(desktop::SchemeResponse{
              200,
              {{"Content-Type", "text/html"}},
              "<!doctype html><script>"
              "navigator.geolocation.getCurrentPosition(() => {}, () => {})</script>"});
        },
        nullptr, nullptr});
    ASSERT_TRUE(open_window(desktop, "dialogs", std::move(options)).ok());
    // Quit once the prompt is open, or after a generous while (a guard against a hang).
    check = [&] {
      if ((request != nullptr && asked) || ++tries > 600) {
        desktop.quit(0);
        return;
      }
      desktop.post_to_main_after(std::chrono::milliseconds(50), check);
    };
    desktop.post_to_main_after(std::chrono::milliseconds(50), check);
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);
  ASSERT_TRUE(asked) << "the page asked for no permission";

  owned_desktop.reset();
  EXPECT_TRUE(gtk.spin_until([&] { return request == nullptr; }))
      << "the permission request outlived quit";
}

}  // namespace
}  // namespace vantorel::gtk
