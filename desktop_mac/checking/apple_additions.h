// For the type check only, included before every file of desktop_mac/: GNUstep's Foundation and
// AppKit, plus the members of Apple's Foundation and AppKit that the macOS layer uses and GNUstep
// does not declare, written as Apple documents them (names, selectors, nullability, types, and
// the enumerations' values). On a Mac none of this is seen.
#pragma once

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

// Apple's availability annotations. The check does not know the deployment target, so it
// reads them as nothing: a use of an API newer than macOS 11 without @available is not caught.
#ifndef API_AVAILABLE
#define API_AVAILABLE(...)
#endif

// On macOS NSRect and CGRect are one type.
typedef NSRect CGRect;

NS_ASSUME_NONNULL_BEGIN

// --- Foundation ----------------------------------------------------------------------------------
@interface NSURL (VantorelAppleFoundation)
@property(readonly) const char* fileSystemRepresentation;
@end

@interface NSFileManager (VantorelAppleFoundation)
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory
                           inDomains:(NSSearchPathDomainMask)domainMask;
@end

// --- Foundation: URL loading errors ----------------------------------------------------------
enum : NSInteger {
  NSURLErrorInternationalRoamingOff = -1018,
  NSURLErrorDataNotAllowed = -1020,
  NSURLErrorClientCertificateRequired = -1206,
};

// --- AppKit: events --------------------------------------------------------------------------
typedef NSUInteger NSEventModifierFlags;
enum : NSUInteger {
  NSEventModifierFlagShift = 1 << 18,
  NSEventModifierFlagControl = 1 << 19,
  NSEventModifierFlagOption = 1 << 20,
  NSEventModifierFlagCommand = 1 << 21,
};
enum : NSUInteger {
  NSEventTypeLeftMouseDown = 1,
  NSEventTypeApplicationDefined = 15,
};

// --- AppKit: the application -------------------------------------------------------------------
typedef NSString* NSAboutPanelOptionKey;
extern NSAboutPanelOptionKey const NSAboutPanelOptionCredits;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationIcon;
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion;

@interface NSApplication (VantorelAppleAppKit)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activate API_AVAILABLE(macos(14.0));
@property(nullable, strong) NSMenu* helpMenu;
- (void)orderFrontStandardAboutPanelWithOptions:
    (NSDictionary<NSAboutPanelOptionKey, id>*)optionsDictionary;
@end

@interface NSRunningApplication (VantorelAppleAppKit)
@property(nullable, readonly, copy) NSString* localizedName;
@end

// --- AppKit: windows ---------------------------------------------------------------------------
typedef NS_ENUM(NSInteger, NSWindowTitleVisibility) {
  NSWindowTitleVisible = 0,
  NSWindowTitleHidden = 1,
};

typedef NS_ENUM(NSUInteger, NSWindowSharingType) {
  NSWindowSharingNone = 0,
  NSWindowSharingReadOnly = 1,
  NSWindowSharingReadWrite = 2
};

@interface NSWindow (VantorelAppleAppKit)
@property NSWindowTitleVisibility titleVisibility;
@property BOOL titlebarAppearsTransparent;
@property NSTitlebarSeparatorStyle titlebarSeparatorStyle API_AVAILABLE(macos(11.0));
@property NSWindowSharingType sharingType;
@property(nullable, copy) NSString* tabbingIdentifier;
- (void)toggleFullScreen:(nullable id)sender;
- (void)performWindowDragWithEvent:(NSEvent*)event;
@property(nullable, strong) NSAppearance* appearance;
@property(readonly, strong) NSAppearance* effectiveAppearance;
@end

@interface NSScreen (VantorelAppleAppKit)
@property(readonly, copy) NSString* localizedName API_AVAILABLE(macos(10.15));
@end

// --- AppKit: the rest
// ------------------------------------------------------------------------------ GNUstep has the
// flag under its older name.
static const NSBitmapFormat NSBitmapFormatAlphaNonpremultiplied =
    NSAlphaNonpremultipliedBitmapFormat;

extern NSString* const NSPasteboardURLReadingFileURLsOnlyKey;

@interface NSPasteboard (VantorelAppleAppKit)
- (nullable NSArray*)readObjectsForClasses:(NSArray<Class>*)classArray
                                   options:(nullable NSDictionary<NSString*, id>*)options;
@end

@interface NSMenu (VantorelAppleAppKit)
- (BOOL)popUpMenuPositioningItem:(nullable NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(nullable NSView*)view;
@end

@interface NSResponder (VantorelAppleAppKit)
- (void)redo:(nullable id)sender;
@end

@interface NSWorkspace (VantorelAppleAppKit)
- (void)activateFileViewerSelectingURLs:(NSArray<NSURL*>*)fileURLs;
@end

NS_ASSUME_NONNULL_END
