// Pictures and menus that pages make, on GTK: encoded files decoded to straight RGBA by the
// desktop, a pop-up menu shown over a real web view whose chosen item reaches the core, and a
// window that shows a menu of its own in its title bar.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_gtk/gtk_desktop.hpp"
#include "desktop_gtk/images.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

// Two pixels: opaque red, half-transparent blue.
const std::string kPixels("\xff\x00\x00\xff\x00\x00\xff\x80", 8);

std::string encoded(const std::string& format, const std::string& pixels, int width, int height) {
  RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels};
  auto pixbuf = pixbuf_from(image);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(
      gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, format.c_str(), nullptr, nullptr));
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

// The PNG with its header claiming another size (and the header's checksum made to match).
std::string with_claimed_size(std::string png, std::uint32_t width, std::uint32_t height) {
  constexpr std::size_t kHeader = 8 + 4;  // signature, chunk length; then "IHDR" and the data
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(kHeader + 4, width);
  put(kHeader + 8, height);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + kHeader), 4 + 13);
  put(kHeader + 4 + 13, static_cast<std::uint32_t>(crc));
  return png;
}

TEST(Images, DecodeToStraightRgbaOrSayWhyNot) {
  ScopedGtkTest gtk;
  const auto png = decode_image(encoded("png", kPixels, 2, 1));
  ASSERT_TRUE(png.ok()) << png.error().message;
  EXPECT_EQ(*png, (RgbaImage{2, 1, kPixels}));

  // A format without alpha comes back opaque.
  const auto bmp = decode_image(encoded("bmp", kPixels, 2, 1));
  ASSERT_TRUE(bmp.ok()) << bmp.error().message;
  EXPECT_EQ(bmp->pixels, std::string("\xff\x00\x00\xff\x00\x00\xff\xff", 8));

  struct Case {
    std::string input;
    std::string failure_start;
  };
  const std::vector<Case> failures = {
      {"", "the image is empty"},
      {"not a picture at all", "the image cannot be decoded: "},
      {encoded("png", kPixels, 2, 1).substr(0, 40), "the image cannot be decoded: "},
      {with_claimed_size(encoded("png", kPixels, 2, 1), 100000, 100000),
       "the image is larger than 67108864 pixels"},
  };
  for (const auto& c : failures) {
    const auto decoded = decode_image(c.input);
    ASSERT_FALSE(decoded.ok()) << c.failure_start;
    EXPECT_EQ(decoded.error().message.rfind(c.failure_start, 0), 0u) << decoded.error().message;
  }
}

// The mapped pop-up menu's item with the label; null when none shows.
GtkWidget* shown_popup_item(const std::string& label) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr && found == nullptr; w = w->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(child))
      continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* i = items; i != nullptr; i = i->next) {
      const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
      if (text != nullptr && label == text)
        found = GTK_WIDGET(i->data);
    }
    g_list_free(items);
  }
  g_list_free(toplevels);
  return found;
}

// The first label of the menu a window's title-bar button shows.
std::optional<std::string> title_bar_menu_label(GtkWidget* widget) {
  if (GTK_IS_MENU_BUTTON(widget)) {
    GMenuModel* model = gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(widget));
    // Sections hold the items; the first section's first item.
    if (model == nullptr || g_menu_model_get_n_items(model) == 0)
      return std::nullopt;
    GMenuModel* section = g_menu_model_get_item_link(model, 0, G_MENU_LINK_SECTION);
    gchar* label = nullptr;
    g_menu_model_get_item_attribute(section, 0, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    std::optional<std::string> text =
        label != nullptr ? std::optional<std::string>(label) : std::nullopt;
    g_free(label);
    g_object_unref(section);
    return text;
  }
  std::optional<std::string> found;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c != nullptr && !found; c = c->next)
      found = title_bar_menu_label(GTK_WIDGET(c->data));
    g_list_free(children);
  }
  return found;
}

Menu one_item_menu(const std::string& id, const std::string& label) {
  return Menu{"menu " + id, {PlainItem{id, label, true, std::nullopt}}};
}

TEST(PageMenus, APopUpShowsOverTheWebViewAndAWindowMayHaveItsOwnMenu) {
  ScopedGtkTest gtk;
  GtkDesktop desktop("com.vantorel.test.page_menus");
  ASSERT_TRUE(desktop.register_instance().ok());
  const auto id = open_blank_window(desktop, "page menus");
  ASSERT_TRUE(id.ok()) << id.error().message;
  Menu app_menu{"app", {Submenu{"file", "File", true, {PlainItem{"quit", "Leave", true, {}}}}}};
  ASSERT_TRUE(desktop.set_app_menu(&app_menu).ok());

  std::vector<std::string> chosen;
  desktop::LoopHandlers handlers;
  handlers.on_menu_item = [&](const std::string& item) { chosen.push_back(item); };
  handlers.on_ready = [&] {
    GtkWidget* window = toplevel_titled("page menus");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gtk.spin_until([&] { return gtk_widget_get_mapped(window); }));

    EXPECT_EQ(desktop.popup_menu(desktop::WindowId{99}, one_item_menu("x", "X"), std::nullopt)
                  .error()
                  .message,
              "failed to find webview");
    ASSERT_TRUE(desktop.popup_menu(*id, one_item_menu("first", "First"), Position{5, 5}).ok());
    ASSERT_TRUE(gtk.spin_until([] { return shown_popup_item("First") != nullptr; }));
    // A second pop-up, at the pointer, takes the first one's place.
    ASSERT_TRUE(desktop.popup_menu(*id, one_item_menu("second", "Second"), std::nullopt).ok());
    ASSERT_TRUE(gtk.spin_until([] { return shown_popup_item("Second") != nullptr; }));
    EXPECT_EQ(shown_popup_item("First"), nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(shown_popup_item("Second")));
    EXPECT_TRUE(gtk.spin_until([&] { return !chosen.empty(); }));

    // The window's own menu replaces the application menu in its title bar, and gives it back.
    EXPECT_EQ(title_bar_menu_label(window), "File");
    Menu own{"own", {Submenu{"tools", "Tools", true, {PlainItem{"t", "Tidy", true, {}}}}}};
    ASSERT_TRUE(desktop.set_window_menu(*id, &own).ok());
    EXPECT_EQ(title_bar_menu_label(window), "Tools");
    Menu next_app{"app2", {Submenu{"edit", "Edit", true, {PlainItem{"u", "Undo", true, {}}}}}};
    ASSERT_TRUE(desktop.set_app_menu(&next_app).ok());
    EXPECT_EQ(title_bar_menu_label(window), "Tools");
    ASSERT_TRUE(desktop.set_window_menu(*id, nullptr).ok());
    EXPECT_EQ(title_bar_menu_label(window), "Edit");
    EXPECT_FALSE(desktop.set_window_menu(desktop::WindowId{99}, &own).ok());
    desktop.quit(0);
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);
  EXPECT_EQ(chosen, std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace vantorel::gtk
