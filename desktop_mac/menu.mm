#import "desktop_mac/menu.h"

#include <map>
#include <variant>

#include "base/guarded.hpp"
#include "desktop_mac/images.h"
#include "desktop_mac/strings.h"

using namespace vantorel;

// The target of the items that report to the shell. Items carry their identifier as the
// represented object; check items flip the mark of every copy of themselves first.
@interface VantorelMenuTarget : NSObject
@property(nonatomic) vantorel::mac::MenuBar::Handler handler;
@property(nonatomic, strong) NSMutableArray<NSMenuItem*>* items;
- (void)chosen:(NSMenuItem*)sender;
@end

@implementation VantorelMenuTarget

- (void)chosen:(NSMenuItem*)sender {
  NSString* identifier = sender.representedObject;
  if (sender.tag == 1) {
    const NSControlStateValue next =
        sender.state == NSControlStateValueOn ? NSControlStateValueOff : NSControlStateValueOn;
    for (NSMenuItem* item in _items) {
      if ([item.representedObject isEqual:identifier])
        item.state = next;
    }
  }
  auto handler = _handler;
  if (handler)
    guarded("a menu item", [&] { handler(mac::std_string(identifier)); });
}

@end

namespace vantorel::mac {
namespace {

// The check items are marked by this tag.
constexpr NSInteger kCheckTag = 1;

SEL action_of(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Copy:
      return @selector(copy:);
    case PredefinedKind::Cut:
      return @selector(cut:);
    case PredefinedKind::Paste:
      return @selector(paste:);
    case PredefinedKind::SelectAll:
      return @selector(selectAll:);
    case PredefinedKind::Undo:
      return @selector(undo:);
    case PredefinedKind::Redo:
      return @selector(redo:);
    case PredefinedKind::Minimize:
      return @selector(performMiniaturize:);
    case PredefinedKind::Maximize:
      return @selector(performZoom:);
    case PredefinedKind::Fullscreen:
      return @selector(toggleFullScreen:);
    case PredefinedKind::Hide:
      return @selector(hide:);
    case PredefinedKind::HideOthers:
      return @selector(hideOtherApplications:);
    case PredefinedKind::ShowAll:
      return @selector(unhideAllApplications:);
    case PredefinedKind::CloseWindow:
      return @selector(performClose:);
    case PredefinedKind::Quit:
      return @selector(terminate:);
    case PredefinedKind::BringAllToFront:
      return @selector(arrangeInFront:);
    default:
      return nullptr;
  }
}

void set_shortcut(NSMenuItem* item, const std::optional<Shortcut>& shortcut) {
  if (!shortcut)
    return;
  NSEventModifierFlags mask = 0;
  if (shortcut->has(Modifier::Command))
    mask |= NSEventModifierFlagCommand;
  if (shortcut->has(Modifier::Shift))
    mask |= NSEventModifierFlagShift;
  if (shortcut->has(Modifier::Option))
    mask |= NSEventModifierFlagOption;
  if (shortcut->has(Modifier::Control))
    mask |= NSEventModifierFlagControl;
  item.keyEquivalent = ns_string(shortcut->key);
  item.keyEquivalentModifierMask = mask;
}

class Builder {
 public:
  Builder(const std::string& app_name, VantorelMenuTarget* target)
      : app_name_(app_name), target_(target) {}

  NSMenu* menu(NSString* title, const std::vector<MenuEntry>& entries) {
    NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
    menu.autoenablesItems = NO;
    for (const auto& entry : entries)
      [menu addItem:std::visit([this](const auto& e) { return item(e); }, entry)];
    return menu;
  }

 private:
  NSMenuItem* reporting(const std::string& item_id, const std::string& label, bool enabled,
                        const std::optional<Shortcut>& shortcut) {
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:ns_string(strip_mnemonics(label))
                                                  action:@selector(chosen:)
                                           keyEquivalent:@""];
    item.target = target_;
    item.representedObject = ns_string(item_id);
    item.enabled = enabled;
    set_shortcut(item, shortcut);
    [target_.items addObject:item];
    return item;
  }

  NSMenuItem* item(const Submenu& sub) {
    NSString* title = ns_string(strip_mnemonics(sub.title));
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title action:nullptr keyEquivalent:@""];
    item.submenu = menu(title, sub.entries);
    item.enabled = sub.enabled;
    item.representedObject = ns_string(sub.id);
    return item;
  }

  NSMenuItem* item(const PredefinedItem& p) {
    if (p.kind == PredefinedKind::Separator)
      return (NSMenuItem*)[NSMenuItem separatorItem];
    if (p.kind == PredefinedKind::About)
      return reporting(p.id, display_label(p, app_name_), p.enabled, p.shortcut);
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:ns_string(display_label(p, app_name_))
                                                  action:action_of(p.kind)
                                           keyEquivalent:@""];
    // No target: AppKit sends the action along the responder chain.
    item.enabled = p.enabled;
    set_shortcut(item, p.shortcut ? p.shortcut : default_shortcut(p.kind));
    if (p.kind == PredefinedKind::Services) {
      // AppKit fills the submenu it is handed as the Services menu.
      NSMenu* services = [[NSMenu alloc] initWithTitle:item.title];
      item.submenu = services;
      [NSApp setServicesMenu:services];
    }
    return item;
  }

  NSMenuItem* item(const PlainItem& p) { return reporting(p.id, p.label, p.enabled, p.shortcut); }

  NSMenuItem* item(const CheckItem& c) {
    NSMenuItem* item = reporting(c.id, c.label, c.enabled, c.shortcut);
    item.tag = kCheckTag;
    item.state = c.checked ? NSControlStateValueOn : NSControlStateValueOff;
    return item;
  }

  NSMenuItem* item(const IconItem& i) {
    NSMenuItem* item = reporting(i.id, i.label, i.enabled, i.shortcut);
    if (i.icon) {
      item.image = ns_image(*i.icon);
    } else if (i.icon_name) {
      item.image = [NSImage imageNamed:ns_string(*i.icon_name)];
    }
    return item;
  }

  const std::string& app_name_;
  VantorelMenuTarget* target_;
};

}  // namespace

MenuBar::MenuBar(const Menu& menu, const std::string& app_display_name, Handler on_item) {
  target_ = [[VantorelMenuTarget alloc] init];
  target_.handler = std::move(on_item);
  target_.items = [NSMutableArray array];
  menu_ = Builder(app_display_name, target_).menu(@"", menu.entries);
}

MenuBar::~MenuBar() {
  target_.handler = nullptr;
}

NSMenu* MenuBar::submenu(const std::string& submenu_id) const {
  NSString* wanted = ns_string(submenu_id);
  for (NSMenuItem* item in menu_.itemArray) {
    if (item.submenu != nil && [item.representedObject isEqual:wanted])
      return item.submenu;
  }
  return nil;
}

}  // namespace vantorel::mac
