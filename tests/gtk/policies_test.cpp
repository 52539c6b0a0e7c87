// The web view's answers carried out in a real engine: script dialogs and new windows get what
// the core's hooks say, and a file input's chooser offers the element's types first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_gtk/webview.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

const char* const kPolicyPage =
    R"HTML(<!doctype html><body><input type="file" accept="image/png"></body>)HTML";

GtkFileChooserDialog* open_file_chooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_FILE_CHOOSER_DIALOG(w->data);
  }
  g_list_free(toplevels);
  return found;
}

// The options of a web view that shows kPolicyPage from a scheme of its own and sets `loaded` once
// it has loaded.
desktop::WebviewOptions chooser_page(bool& loaded) {
  desktop::WebviewOptions options;
  options.label = "chooser";
  options.url = "vantorel-page://localhost/";
  options.hooks.on_page_load = [&loaded](desktop::PageLoadEvent event, const std::string&) {
    loaded |= event == desktop::PageLoadEvent::Finished;
  };
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "vantorel-page",
      [](desktop::SchemeRequest, desktop::Responder respond) {
        respond(desktop::SchemeResponse{200, {{"Content-Type", "text/html"}}, kPolicyPage});
      },
      nullptr, nullptr});
  return options;
}

TEST(FileChooser, OffersTheElementsTypesFirstAndEveryFileBesideThem) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  bool loaded = false;
  auto webview = Webview::create(chooser_page(loaded), contexts, [](const auto&) {});
  ASSERT_TRUE(webview.ok()) << webview.error().message;
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  ASSERT_TRUE(gtk.spin_until([&] { return loaded; })) << "the page never loaded";
  gtk.spin_idle();

  // The engine opens choosers only for a user's gesture; a script the shell runs counts as one.
  (*webview)->evaluate_script("document.querySelector('input').click()");
  ASSERT_TRUE(gtk.spin_until([] { return open_file_chooser() != nullptr; }))
      << "no file chooser opened";

  GtkFileChooserDialog* dialog = open_file_chooser();
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::vector<std::string> names;
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* f = filters; f != nullptr; f = f->next)
    names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
  g_slist_free(filters);
  EXPECT_EQ(names, (std::vector<std::string>{"Accepted files", "All files"}));
  GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(chosen), "Accepted files");
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk.spin_idle();
  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
}

// A chooser still open when the application quits is destroyed through itself (the first thing
// quitting does), unanswered: no chooser dialog is left, and the engine's request goes with it.
TEST(FileChooser, OneClosedUnansweredLeavesNothingBehind) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  GObject* request = nullptr;
  SignalArgumentWatch watch("run-file-chooser", &request);
  bool loaded = false;
  auto webview = Webview::create(chooser_page(loaded), contexts, [](const auto&) {});
  ASSERT_TRUE(webview.ok()) << webview.error().message;
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  ASSERT_TRUE(gtk.spin_until([&] { return loaded; })) << "the page never loaded";
  (*webview)->evaluate_script("document.querySelector('input').click()");
  ASSERT_TRUE(gtk.spin_until([] { return open_file_chooser() != nullptr; }))
      << "no file chooser opened";
  ASSERT_NE(request, nullptr);

  (*webview)->close_file_choosers();
  gtk.spin_idle();
  EXPECT_EQ(open_file_chooser(), nullptr);
  EXPECT_TRUE(gtk.spin_until([&] { return request == nullptr; }))
      << "the chooser's request outlived it";

  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
}

// What a page's dialogs and window.open return, as the page reports it over the post.
std::string dialog_results(desktop::WebviewOptions options, std::vector<std::string>* new_windows) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  bool loaded = false;
  std::string message;
  options.label = "dialogs";
  options.url = "vantorel-page://localhost/";
  options.hooks.on_posted_message = [&](const desktop::PostedMessage& posted) {
    message = posted.text;
  };
  options.hooks.on_page_load = [&](desktop::PageLoadEvent event, const std::string&) {
    loaded |= event == desktop::PageLoadEvent::Finished;
  };
  if (new_windows != nullptr) {
    options.hooks.on_new_window = [new_windows](const std::string& url) {
      new_windows->push_back(url);
    };
  }
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "vantorel-page",
      [](desktop::SchemeRequest, desktop::Responder respond) {
        respond(desktop::SchemeResponse{200, {{"Content-Type", "text/html"}}, "<p>dialogs</p>"});
      },
      nullptr, nullptr});
  auto webview = Webview::create(std::move(options), contexts, [](const auto&) {});
  EXPECT_TRUE(webview.ok()) << webview.error().message;
  if (!webview.ok())
    return "";
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  EXPECT_TRUE(gtk.spin_until([&] { return loaded; })) << "the page never loaded";
  // A script the shell runs counts as the user's gesture, so window.open is not just blocked.
  (*webview)->evaluate_script(R"JS(
    alert('hello');
    window.ipc.postMessage(JSON.stringify(
        [confirm('sure?'), prompt('name?', 'default'),
         window.open('https://popup.invalid/page') === null]));
  )JS");
  EXPECT_TRUE(gtk.spin_until([&] { return !message.empty(); })) << "the page never reported";
  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
  return message;
}

TEST(ScriptDialogs, ThePageGetsTheHooksAnswersAndNoWindowOpens) {
  std::vector<desktop::ScriptDialog> asked;
  std::vector<std::string> new_windows;
  desktop::WebviewOptions options;
  options.hooks.on_script_dialog = [&](const desktop::ScriptDialog& dialog) {
    asked.push_back(dialog);
    return desktop::ScriptDialogAnswer{true, "typed"};
  };
  EXPECT_EQ(dialog_results(std::move(options), &new_windows), R"([true,"typed",true])");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, desktop::ScriptDialogKind::Alert);
  EXPECT_EQ(asked[0].message, "hello");
  EXPECT_EQ(asked[1].kind, desktop::ScriptDialogKind::Confirm);
  EXPECT_EQ(asked[2].kind, desktop::ScriptDialogKind::Prompt);
  EXPECT_EQ(new_windows, (std::vector<std::string>{"https://popup.invalid/page"}));
}

TEST(ScriptDialogs, WithoutAHookTheyAnswerAsDismissed) {
  EXPECT_EQ(dialog_results(desktop::WebviewOptions{}, nullptr), "[false,null,true]");
}

}  // namespace
}  // namespace vantorel::gtk
