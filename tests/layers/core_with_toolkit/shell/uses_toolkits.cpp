// A core file as the include check must refuse it: a toolkit header and an Objective-C import.
#include <gtk/gtk.h>
#import <AppKit/AppKit.h>
