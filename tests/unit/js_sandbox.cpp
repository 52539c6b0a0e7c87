#include "tests/unit/js_sandbox.hpp"

#include <jsc/jsc.h>

namespace vantorel::testing {

namespace {

// One virtual machine for the whole test run, never released: tearing a JavaScriptCore VM down
// runs C++ code of the library that UndefinedBehaviorSanitizer's vptr check misreads across the
// library boundary. Each sandbox still gets a context, and so a global object, of its own.
JSCVirtualMachine* shared_machine() {
  static JSCVirtualMachine* const machine = jsc_virtual_machine_new();
  return machine;
}

}  // namespace

// The shared machine above lives until the process ends, with what the library allocated for
// it: LeakSanitizer is told that this is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk-4.1.so\n";
}

struct JsSandbox::Context {
  JSCContext* context = jsc_context_new_with_virtual_machine(shared_machine());
};

JsSandbox::JsSandbox() : context_(new Context) {
  // Scripts written for a page look things up on `window`; here the global object stands in.
  g_autoptr(JSCValue) ignored = jsc_context_evaluate(context_->context, "var window = this;", -1);
}

JsSandbox::~JsSandbox() {
  g_object_unref(context_->context);
  delete context_;
}

std::string JsSandbox::run(const std::string& code) {
  jsc_context_clear_exception(context_->context);
  g_autoptr(JSCValue) value =
      jsc_context_evaluate(context_->context, code.c_str(), static_cast<gssize>(code.size()));
  if (JSCException* exception = jsc_context_get_exception(context_->context)) {
    return std::string("exception: ") + jsc_exception_get_message(exception);
  }
  if (value == nullptr || jsc_value_is_undefined(value))
    return "undefined";
  g_autofree char* json = jsc_value_to_json(value, 0);
  return json != nullptr ? json : "undefined";
}

std::string JsSandbox::exec(const std::string& code) {
  jsc_context_clear_exception(context_->context);
  g_autoptr(JSCValue) ignored =
      jsc_context_evaluate(context_->context, code.c_str(), static_cast<gssize>(code.size()));
  JSCException* exception = jsc_context_get_exception(context_->context);
  return exception != nullptr ? jsc_exception_get_message(exception) : "";
}

std::string JsSandbox::differs_from_json_parse(const std::string& expression,
                                               std::string_view json_text) {
  // The text goes in as a string value of its own, so nothing of it is read as script.
  g_autoptr(GBytes) bytes = g_bytes_new(json_text.data(), json_text.size());
  g_autoptr(JSCValue) text = jsc_value_new_string_from_bytes(context_->context, bytes);
  jsc_context_set_value(context_->context, "__jsonText", text);
  const std::string found = run(
      "(function () {"
      "  function differ(a, b, path) {"
      "    if (typeof a !== 'object' || a === null || typeof b !== 'object' || b === null)"
      "      return Object.is(a, b) ? '' : path + ': ' + String(a) + ' is not ' + String(b);"
      "    if (Object.getPrototypeOf(a) !== Object.getPrototypeOf(b))"
      "      return path + ': another prototype';"
      "    var ka = Reflect.ownKeys(a), kb = Reflect.ownKeys(b);"
      "    if (ka.join('\\n') !== kb.join('\\n'))"
      "      return path + ': members ' + ka.join(',') + ' are not ' + kb.join(',');"
      "    for (var i = 0; i < ka.length; i++) {"
      "      var d = differ(Object.getOwnPropertyDescriptor(a, ka[i]).value,"
      "                     Object.getOwnPropertyDescriptor(b, ka[i]).value, path + '.' + ka[i]);"
      "      if (d) return d;"
      "    }"
      "    return '';"
      "  }"
      "  return differ((" +
      expression +
      "), JSON.parse(__jsonText), 'value');"
      "})()");
  return found == "\"\"" ? "" : found;
}

}  // namespace vantorel::testing
