#include "desktop_mac/post_script.h"

namespace vantorel::mac::post {
namespace {

// A JavaScript string literal of the text (JSON's escaping, which JavaScript reads the same).
std::string js_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xf];
          out += hex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string page_script() {
  const std::string name = js_string(kName);
  const std::string token_member = js_string(kTokenMember);
  // The handler is taken once, before the page's own scripts run, so a page that replaces
  // window.webkit later does not redirect the post.
  return "(function () {\n"
         "  var handlers = window.webkit && window.webkit.messageHandlers;\n"
         "  var handler = handlers && handlers[" +
         name +
         "];\n"
         "  if (!handler) return;\n"
         "  var post = handler.postMessage.bind(handler);\n"
         "  var bytes = new Uint8Array(16);\n"
         "  window.crypto.getRandomValues(bytes);\n"
         "  var token = Array.prototype.map.call(bytes, function (b) {\n"
         "    return (b + 256).toString(16).slice(1);\n"
         "  }).join('');\n"
         "  Object.defineProperty(window, " +
         token_member +
         ", {value: token});\n"
         "  post({" +
         kKindKey + ": " + js_string(kBegins) + ", " + kDocumentKey +
         ": token});\n"
         "  var ipc = Object.freeze({\n"
         "    postMessage: function (text) {\n"
         "      if (typeof text !== 'string') return;\n"
         "      post({" +
         kKindKey + ": " + js_string(kPosted) + ", " + kDocumentKey + ": token, " + kTextKey +
         ": text});\n"
         "    }\n"
         "  });\n"
         "  Object.defineProperty(window, " +
         name +
         ", {value: ipc});\n"
         "})();\n";
}

std::string in_document(const std::string& token, const std::string& script) {
  return "if (window[" + js_string(kTokenMember) + "] === " + js_string(token) + ") {\n" + script +
         "\n}\n";
}

}  // namespace vantorel::mac::post
