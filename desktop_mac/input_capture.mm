#import "desktop_mac/input_capture.h"

#include <string>
#include <vector>

#include "base/guarded.hpp"
#include "desktop/side_button_tracker.hpp"
#include "desktop_mac/strings.h"

using namespace vantorel;

namespace vantorel::mac {
namespace {

// The file paths on the dragging pasteboard; empty when the drag carries no files. Paths are
// UTF-8 as the file system gives them.
std::vector<std::string> dragged_paths(id<NSDraggingInfo> info) {
  std::vector<std::string> paths;
  NSArray<NSURL*>* urls =
      [[info draggingPasteboard] readObjectsForClasses:@[ [NSURL class] ]
                                               options:@{
                                                 NSPasteboardURLReadingFileURLsOnlyKey : @(YES)
                                               }];
  for (NSURL* url in urls) {
    if (const char* path = url.fileSystemRepresentation)
      paths.emplace_back(path);
  }
  return paths;
}

// The DOM's side button for AppKit's button number: 3 is back, 4 forward.
std::optional<desktop::SideButton> side_button(NSInteger number) {
  if (number == 3)
    return desktop::SideButton::Back;
  if (number == 4)
    return desktop::SideButton::Forward;
  return std::nullopt;
}

}  // namespace
}  // namespace vantorel::mac

@implementation VantorelWebView {
  // The side buttons held down.
  desktop::SideButtonTracker _sideButtons;
}

// The position in the web view's points with the origin at its top left.
- (Position)topLeftPositionOf:(id<NSDraggingInfo>)info {
  const NSPoint point = [self convertPoint:[info draggingLocation] fromView:nil];
  const double y = self.isFlipped ? point.y : self.bounds.size.height - point.y;
  return Position{point.x, y};
}

- (void)report:(desktop::DragKind)kind info:(id<NSDraggingInfo>)info withPaths:(bool)withPaths {
  desktop::DragEvent event;
  event.kind = kind;
  if (info != nil)
    event.position = [self topLeftPositionOf:info];
  if (withPaths)
    event.paths = mac::dragged_paths(info);
  auto report = self.dragReport;
  guarded("reporting a drag", [&] { report(event); });
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
  if (!self.dragReport)
    return [super draggingEntered:sender];
  [self report:desktop::DragKind::Enter info:sender withPaths:true];
  return NSDragOperationCopy;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
  if (!self.dragReport)
    return [super draggingUpdated:sender];
  [self report:desktop::DragKind::Over info:sender withPaths:false];
  return NSDragOperationCopy;
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
  if (!self.dragReport) {
    [super draggingExited:sender];
    return;
  }
  [self report:desktop::DragKind::Leave info:sender withPaths:false];
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
  if (!self.dragReport)
    return [super performDragOperation:sender];
  [self report:desktop::DragKind::Drop info:sender withPaths:true];
  return YES;
}

- (BOOL)reportSideButton:(NSEvent*)event action:(desktop::SideButtonAction)action {
  const auto button = mac::side_button(event.buttonNumber);
  if (!button || !self.sideButtonReport)
    return NO;
  desktop::SideButtonEvent report = _sideButtons.track(action, *button);
  const NSPoint point = [self convertPoint:event.locationInWindow fromView:nil];
  const NSEventModifierFlags flags = event.modifierFlags;
  report.click_count = static_cast<int>(event.clickCount);
  report.x = point.x;
  report.y = self.isFlipped ? point.y : self.bounds.size.height - point.y;
  report.ctrl = (flags & NSEventModifierFlagControl) != 0;
  report.meta = (flags & NSEventModifierFlagCommand) != 0;
  report.shift = (flags & NSEventModifierFlagShift) != 0;
  report.alt = (flags & NSEventModifierFlagOption) != 0;
  auto sink = self.sideButtonReport;
  guarded("reporting a side button", [&] { sink(report); });
  return YES;
}

// The side buttons are kept from WebKit, so they do not move through the history.
- (void)otherMouseDown:(NSEvent*)event {
  if (![self reportSideButton:event action:desktop::SideButtonAction::Press])
    [super otherMouseDown:event];
}

- (void)otherMouseUp:(NSEvent*)event {
  if (![self reportSideButton:event action:desktop::SideButtonAction::Release])
    [super otherMouseUp:event];
}

@end
