/*
 * Runs the script from side_button_script() in a JavaScript sandbox with a faked page and checks
 * the mouse event it dispatches. SetUp() creates the globals that the fakes fill: `asked` collects
 * the looked-up points, `dispatched` the events, and `hit` decides whether an element is found.
 * The tests read them back as JSON text through js.run(), so expected values are written as JSON
 * too.
 */
#include "shell/side_buttons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/js_sandbox.hpp"

namespace vantorel {
namespace {

using desktop::SideButton;
using desktop::SideButtonAction;
using desktop::SideButtonEvent;
namespace dom_buttons = desktop::dom_buttons;

// Stand-ins for the page: one element under every point, a MouseEvent that keeps its init
// dictionary, and a window that sits at (100, 50) on the screen.
class SideButtonScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(js.exec(R"JS(
      var dispatched = [];
      var asked = [];
      var hit = true;
      window.screenX = 100;
      window.screenY = 50;
      function MouseEvent(type, init) { this.type = type; this.init = init; }
      var document = {
        elementFromPoint: function (x, y) {
          asked.push([x, y]);
          return hit ? {dispatchEvent: function (e) { dispatched.push(e); return true; }} : null;
        },
      };
    )JS"),
              "");
  }
  testing::JsSandbox js;
};

TEST_F(SideButtonScript, DispatchesTheDescribedEvent) {
  struct Case {
    SideButtonEvent event;
    std::string expected;  // type, then the init fields the page relies on
  };
  // In the first case 10.4 and 20.6 round to 10 and 21, and the window's offset (100, 50) makes
  // the screen point 110, 71. Back is DOM button 3 but bit 8 of `buttons`. In the second, the
  // released Forward is button 4 while `buttons` holds just the primary bit, 1.
  const std::vector<Case> cases = {
      {{SideButtonAction::Press, SideButton::Back, dom_buttons::kBack, 1, 10.4, 20.6, false, false,
        false, false},
       R"(["mousedown",3,8,1,10,21,10,21,110,71,false,false,false,false,true,true,true])"},
      {{SideButtonAction::Release, SideButton::Forward, dom_buttons::kPrimary, 2, 300, 40, true,
        true, true, true},
       R"(["mouseup",4,1,2,300,40,300,40,400,90,true,true,true,true,true,true,true])"},
  };
  for (const auto& c : cases) {
    // Emptied between cases so that the length check counts this event alone; `asked` keeps
    // growing for the check after the loop.
    js.exec("dispatched = [];");
    EXPECT_EQ(js.exec(side_button_script(c.event)), "");
    EXPECT_EQ(js.run("dispatched.length"), "1");
    EXPECT_EQ(js.run("var e = dispatched[0], i = e.init;"
                     "[e.type, i.button, i.buttons, i.detail, i.clientX, i.clientY, i.pageX,"
                     " i.pageY, i.screenX, i.screenY, i.ctrlKey, i.metaKey, i.shiftKey,"
                     " i.altKey, i.bubbles, i.cancelable, i.composed]"),
              c.expected);
  }
  EXPECT_EQ(js.run("asked"), "[[10,21],[300,40]]");
}

TEST_F(SideButtonScript, NothingUnderThePointerDispatchesNothing) {
  js.exec("hit = false;");
  // With no element found the script has to end quietly: the empty result is the one a successful
  // script gives above.
  EXPECT_EQ(js.exec(side_button_script({})), "");
  EXPECT_EQ(js.run("dispatched.length"), "0");
}

}  // namespace
}  // namespace vantorel
