// A bare JavaScript engine (JavaScriptCore, no web page and no display) for running the scripts
// the shell writes against small stand-ins of the browser objects they use.
#pragma once

#include <string>
#include <string_view>

namespace vantorel::testing {

class JsSandbox {
 public:
  JsSandbox();
  ~JsSandbox();
  JsSandbox(const JsSandbox&) = delete;
  JsSandbox& operator=(const JsSandbox&) = delete;

  // Runs the code and returns its completion value as JSON text ("undefined" when it has
  // none). An exception thrown by the code is returned as "exception: <message>".
  std::string run(const std::string& code);
  // Runs the code for its effects; returns the message of an exception it threw, else "".
  std::string exec(const std::string& code);

  // Whether the value of the expression is the value JSON.parse gives for `json_text`: the same
  // prototypes, the same own members in the same order, the same primitives (Object.is, so -0
  // is not 0). "" when it is; else the path to the first difference and what differs there.
  std::string differs_from_json_parse(const std::string& expression, std::string_view json_text);

 private:
  struct Context;
  Context* context_;
};

}  // namespace vantorel::testing
