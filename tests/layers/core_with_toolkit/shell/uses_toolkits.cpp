// A core file as the include check must refuse it: a toolkit header and an Objective-C import.
#import <AppKit/AppKit.h>
#include <gtk/gtk.h>
