// The application menu on AppKit: a Menu becomes an NSMenu. Predefined items send AppKit's own
// action messages along the responder chain (no target), so editing reaches the focused web view
// and window commands the key window; About and the items pages make report their identifier.
// Automatic enabling is off on every menu: an item is enabled exactly when its flag says so.
#pragma once

#import <AppKit/AppKit.h>

#include <functional>
#include <string>

#include "desktop/menu_model.hpp"
#include "desktop/toolkit_window.hpp"

@class VantorelMenuTarget;

namespace vantorel::mac {

class MenuBar : public desktop::ToolkitMenu {
 public:
  using Handler = std::function<void(const std::string& item_id)>;

  MenuBar(const Menu& menu, const std::string& app_display_name, Handler on_item);
  ~MenuBar() override;
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  NSMenu* ns_menu() const { return menu_; }
  // The top-level submenu with that identifier; nil when there is none.
  NSMenu* submenu(const std::string& submenu_id) const;

 private:
  NSMenu* menu_ = nil;
  VantorelMenuTarget* target_ = nil;
};

}  // namespace vantorel::mac
