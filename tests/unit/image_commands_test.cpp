// The image group called from the shell's own page on the test desktop: pictures kept in the
// page's resource table, and the texts of its failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

// Two pixels: opaque red, half-transparent blue.
const std::vector<int> kPixels = {255, 0, 0, 255, 0, 0, 255, 128};

// Follows one picture through its life: made from raw pixels, read back through its id, closed,
// then asked for again. The steps share the one id, so their order matters.
TEST(ImageCommands, KeepPixelsInThePagesTableUntilClosed) {
  Commands c;
  c.run([&] {
    // The pixel count has to fit the size: 2 x 1 x 4 is 8, the length of kPixels.
    const Outcome made = c.call("image", "new", {{"rgba", kPixels}, {"width", 2}, {"height", 1}});
    ASSERT_TRUE(made.ok) << made.value;
    const json rid = made.value;
    // Looks in the table of the page "main" directly, so the id is shown to stand for an entry
    // there before any image command uses it.
    EXPECT_NE(c.shell.app->webview_resources("main")->get(rid.get<ResourceId>()), nullptr);
    EXPECT_EQ(c.call("image", "size", {{"rid", rid}}), ok({{"width", 2}, {"height", 1}}));
    EXPECT_EQ(c.call("image", "rgba", {{"rid", rid}}), ok(kPixels));
    // Closing goes through the resources group, not the image group, and answers null.
    EXPECT_EQ(c.call("resources", "close", {{"rid", rid}}), ok(nullptr));
    // The id was good for this same call before the close, so the refusal can only come from the
    // entry being gone.
    EXPECT_EQ(c.call("image", "size", {{"rid", rid}}),
              error("invalid args `rid` for command `size`: no image has the id " + rid.dump()));
  });
}

TEST(ImageCommands, RefuseBadPixelsAndHandEncodedBytesToTheDesktop) {
  Commands c;
  c.run([&] {
    // A live id of another kind: the menu exists, yet asking for its size as an image must give
    // the same error as an id that is not there.
    const Outcome menu = c.call("menu", "new", {{"kind", "Menu"}});
    const std::string bad = "invalid args ";
    // Each case breaks one rule. Width 3 needs 3 x 1 x 4 = 12 bytes but gets 8. With width 0 the
    // empty array fits the size exactly, 0 x 1 x 4 = 0, so only the rule of at least one pixel can
    // refuse it. 256 is one past the largest byte.
    expect_cases(
        c,
        {
            {"image",
             "new",
             {{"rgba", kPixels}, {"width", 3}, {"height", 1}},
             error(bad +
                   "`rgba` for command `new`: expected 12 bytes (width x height x 4), found 8")},
            {"image",
             "new",
             {{"rgba", json::array()}, {"width", 0}, {"height", 1}},
             error(bad + "`width` for command `new`: an image has at least one pixel")},
            {"image",
             "new",
             {{"rgba", {1, 2, 256, 4}}, {"width", 1}, {"height", 1}},
             error(bad + "`rgba` for command `new`: expected an array of numbers from 0 to 255, "
                         "found 256")},
            {"image",
             "from_bytes",
             {{"bytes", "iVBORw0KGgo="}},
             error(bad +
                   "`bytes` for command `from_bytes`: expected an array of numbers from 0 to 255")},
            {"image",
             "size",
             {{"rid", menu.value["rid"]}},
             error(bad + "`rid` for command `size`: no image has the id " +
                   menu.value["rid"].dump())},
            {"image",
             "from_path",
             {{"path", "/nonexistent/picture.png"}},
             error(bad + "`path` for command `from_path`: the file /nonexistent/picture.png cannot "
                         "be read: No such file or directory")},
        });
    // Encoded pictures go to the desktop's decoder, as numbers or as a raw body.
    EXPECT_EQ(c.call("image", "from_bytes", {{"bytes", {137, 80, 78, 71}}}),
              error("the test desktop decodes no images (4 bytes given)"));
    // The raw body is counted in bytes: \x89 is one, PNG three, and \r\n two, which makes the 6 in
    // the error.
    EXPECT_EQ(
        c.call("image", "from_bytes", std::string("\x89PNG\r\n", 6), "application/octet-stream"),
        error("the test desktop decodes no images (6 bytes given)"));
  });
}

}  // namespace
}  // namespace vantorel::testing
