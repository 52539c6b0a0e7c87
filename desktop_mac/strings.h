// Text between the core's UTF-8 std::string and Foundation's NSString, in one place.
#pragma once

#import <Foundation/Foundation.h>

#include <string>

namespace vantorel::mac {

inline NSString* ns_string(const std::string& text) {
  // A text that is not valid UTF-8 becomes an empty string rather than nil, so it can always be
  // put into a dictionary or handed to a setter that takes no nil.
  NSString* converted = [[NSString alloc] initWithBytes:text.data()
                                                 length:text.size()
                                               encoding:NSUTF8StringEncoding];
  return converted != nil ? converted : @"";
}

inline std::string std_string(NSString* text) {
  if (text == nil)
    return {};
  const char* utf8 = [text UTF8String];
  return utf8 != nullptr ? std::string(utf8) : std::string();
}

}  // namespace vantorel::mac
