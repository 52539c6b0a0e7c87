// Start-up: the invoke key, the context thread, the command groups' set-up and every failure
// that ends start-up with status 101.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/invoke_key.hpp"
#include "bridge/z85.hpp"
#include "content/compiled_assets.hpp"
#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Z85, EncodesAndDecodesTheReferenceVector) {
  // Four bytes become five characters, so these eight bytes give ten.
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes).value(), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld").value(), bytes);
}

TEST(Z85, RoundTripsTheExtremesOfEveryGroup) {
  // The lowest and the highest 32-bit group, then an ordinary one: zero keeps its leading digits
  // as "00000", and 0xFFFFFFFF becomes "%nSc0".
  const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  const auto text = z85_encode(bytes).value();
  EXPECT_EQ(text.substr(0, 10), "00000%nSc0");
  EXPECT_EQ(z85_decode(text).value(), bytes);
}

TEST(Z85, RefusesBadLengthsAndCharacters) {
  const std::vector<std::uint8_t> three = {1, 2, 3};
  const auto encoded = z85_encode(three);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().message, "Z85 input length must be a multiple of 4, got 3");
  // Nine characters: one short of two full groups of five.
  EXPECT_FALSE(
      z85_decode("Hello"
                 "Worl"));
  // Five characters long, so the length passes and the character itself is what gets refused.
  EXPECT_FALSE(z85_decode("Hell\""));  // '"' is not in the alphabet
  // '#' is digit 84, the highest, so five of them make 85^5 - 1 = 4437053124, more than the
  // 4294967295 that fits in four bytes.
  EXPECT_FALSE(z85_decode("#####"));   // above 2^32 - 1
  EXPECT_TRUE(z85_decode("%nSc0"));    // exactly 2^32 - 1
}

// Sixteen bytes are four groups of four, hence 4 * 5 = 20 characters with no padding.
TEST(InvokeKey, IsTwentyCharactersOfSixteenFreshBytes) {
  const auto first = make_invoke_key(system_random).value();
  const auto second = make_invoke_key(system_random).value();
  EXPECT_EQ(first.size(), kInvokeKeyLength);
  EXPECT_EQ(z85_decode(first).value().size(), kInvokeKeyBytes);
  EXPECT_NE(first, second);
}

// A source with a known output makes the key predictable: four groups of 0xFF bytes give "%nSc0"
// four times. The size check inside the source also pins how many bytes are asked for.
TEST(InvokeKey, EncodesExactlyWhatTheSourceGave) {
  const RandomSource source = [](std::span<std::uint8_t> buffer) -> Result<void> {
    EXPECT_EQ(buffer.size(), 16u);
    for (auto& b : buffer)
      b = 0xFF;
    return {};
  };
  EXPECT_EQ(make_invoke_key(source).value(), "%nSc0%nSc0%nSc0%nSc0");
}

TEST(StartupFailures, EachEndsWithItsMessageAndStatus101) {
  struct Case {
    const char* name;
    std::function<void(ShellConfig&)> break_it;
    std::string expected_err;
  };
  // Each case spoils one part of a configuration that otherwise works, so the message can come
  // from that part alone. Both context failures end in the same second line, whether the builder
  // returned an error or threw. The thread message names 8MiB even for the single byte asked for
  // here.
  const Case cases[] = {
      {"random source",
       [](ShellConfig& c) {
         c.random = [](std::span<std::uint8_t>) -> Result<void> {
           return fail("getrandom failed: Function not implemented");
         };
       },
       "unable to make the invoke key: getrandom failed: Function not implemented\n"},
      // A stack below the system's minimum makes the thread impossible to create.
      {"thread creation", [](ShellConfig& c) { c.context_stack_size = 1; },
       "unable to create thread with 8MiB stack: Invalid argument\n"},
      {"context build error",
       [](ShellConfig& c) {
         c.build_context = []() -> Result<AppContext> { return fail("bad panel URL"); };
       },
       "failed to build the Vantorel context: bad panel URL\n"
       "the generated Vantorel context panicked during creation\n"},
      {"context build exception",
       [](ShellConfig& c) {
         // Thrown inside the builder, yet expected as an ordinary start-up failure: the
         // exception's text takes the place of the error message.
         c.build_context = []() -> Result<AppContext> { throw std::runtime_error("boom"); };
       },
       "failed to build the Vantorel context: boom\n"
       "the generated Vantorel context panicked during creation\n"},
      {"group set-up",
       [](ShellConfig& c) {
         CommandGroup broken;
         broken.name = "x";
         broken.setup = [](CommandContext&, const nlohmann::json&) -> Result<void> {
           return fail("no scope");
         };
         c.groups.push_back(std::move(broken));
       },
       "error while running Vantorel Panel: failed to initialize plugin `x`: no scope\n"},
      {"group set-up exception",
       [](ShellConfig& c) {
         CommandGroup broken;
         broken.name = "y";
         broken.setup = [](CommandContext&, const nlohmann::json& config) -> Result<void> {
           // The settings have no plugin section for "y", so the group is handed null and the
           // exception's text ends up in the message.
           return fail(config.at("scope").get<std::string>());  // null has no "scope": throws
         };
         c.groups.push_back(std::move(broken));
       },
       "error while running Vantorel Panel: failed to initialize plugin `y`: "
       "[json.exception.type_error.304] cannot use at() with null\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRun shell;
    // Taken from the fixture first, so the recorder group and the error stream are in place before
    // the case breaks something.
    auto config = shell.config();
    c.break_it(config);
    EXPECT_EQ(shell.run(std::move(config)), 101);
    EXPECT_EQ(shell.err.str(), c.expected_err);
    // Nothing was shown: the loop never ran, no window and no event.
    EXPECT_THAT(shell.desktop.calls_starting("run_loop"), IsEmpty());
    EXPECT_THAT(shell.desktop.calls_starting("create_window"), IsEmpty());
    EXPECT_THAT(shell.events(), IsEmpty());
  }
}

TEST(StartupFailures, AMenuTheDesktopCannotInstallEndsWith101) {
  ShellRun shell;
  // The context is already built by then, so this failure carries the "error while running" prefix
  // and not the context message.
  shell.desktop.fail_set_app_menu = "no menu bar";
  EXPECT_EQ(shell.run(), 101);
  EXPECT_EQ(shell.err.str(), "error while running Vantorel Panel: no menu bar\n");
}

TEST(Startup, InstallsTheDefaultMenuBeforeTheLoopAndStartsNoWorkerThreads) {
  ShellRun shell;
  // Starts as true so that the check after the run also fails if the step below never ran.
  bool pool_started = true;
  // The step runs while the application is up, which is when its pool, menus and key can be looked
  // at; terminate() then lets run() return.
  shell.desktop.then([&] {
    pool_started = shell.app->worker_pool().started();
    const Menu* menu = shell.app->menus().app_menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(shell.app->menus().contains(menu->id));
    EXPECT_EQ(shell.app->invoke_key().size(), kInvokeKeyLength);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_FALSE(pool_started);
  const auto calls = shell.desktop.calls();
  // Guards the two indexed reads below. The order of the calls is the point: the menu is in place
  // before the loop starts.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(calls[0].starts_with("set_app_menu "));
  EXPECT_EQ(calls[1], "run_loop");
  ASSERT_TRUE(shell.desktop.app_menu());
  EXPECT_EQ(std::get<Submenu>(shell.desktop.app_menu()->entries.at(0)).title, "Vantorel");
}

// A group that journals its set-up with the configuration it received.
CommandGroup setup_journaling(const std::string& name, std::vector<std::string>& journal) {
  CommandGroup group;
  group.name = name;
  // The name is copied into the callback but the journal is held by reference, so the vector has
  // to outlive the run.
  group.setup = [name, &journal](CommandContext&, const nlohmann::json& config) -> Result<void> {
    journal.push_back(name + " " + config.dump());
    return {};
  };
  return group;
}

// The recorder comes first among the builder's groups. Its set-up registers "path" and "event",
// which are set up on the spot, and "opener" has its turn after that: path, event, opener.
TEST(CommandGroups, BuilderGroupsSetUpLastAndOnceAfterGroupsRegisteredAtStartUp) {
  ShellRun shell;
  std::vector<std::string> setups;
  auto config = shell.config();
  config.groups.push_back(setup_journaling("opener", setups));
  // The recorder's set-up registers two groups as start-up registers the built-in ones.
  auto recorder_setup = config.groups[0].setup;
  // The original set-up is captured by copy because this assignment replaces it and the
  // configuration is moved into the run. It still has to be called, as it is what fills shell.app.
  config.groups[0].setup = [&, recorder_setup](CommandContext& context,
                                               const nlohmann::json& c) -> Result<void> {
    auto& app = dynamic_cast<Application&>(context);
    EXPECT_TRUE(app.register_group(setup_journaling("path", setups)));
    EXPECT_TRUE(app.register_group(setup_journaling("event", setups)));
    return recorder_setup(context, c);
  };
  shell.desktop.then([&] {
    // A second pass finds every set-up taken.
    EXPECT_TRUE(shell.app->registry().initialize_all(*shell.app, shell.app->context().settings));
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  // Every group got null: the settings have no plugin section entries.
  EXPECT_THAT(setups, ElementsAre("path null", "event null", "opener null"));
}

TEST(CommandGroups, ConfigurationComesFromThePluginSection) {
  ShellRun shell;
  std::vector<std::string> setups;
  auto config = shell.config();
  // Replaces the fixture's builder to add a plugin entry. The key has to equal the group's name:
  // "opener" receives the object, and "other", without an entry, gets null.
  config.build_context = [] {
    auto context = test_context();
    context.settings.plugins["opener"] = nlohmann::json{{"requireLiteralLeadingDot", false}};
    return Result<AppContext>(std::move(context));
  };
  config.groups.push_back(setup_journaling("opener", setups));
  config.groups.push_back(setup_journaling("other", setups));
  shell.desktop.then([&] { shell.desktop.terminate(); });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  EXPECT_THAT(setups, ElementsAre("opener {\"requireLiteralLeadingDot\":false}", "other null"));
}

// The groups go in as recorder, a, b, a. The second "a" drops the first and takes the last place,
// giving recorder, b, a. The dropped group's set-up never runs: the journal has "new a" but no "a
// null".
TEST(CommandGroups, SameNameReplacesAndMovesToTheEnd) {
  ShellRun shell;
  std::vector<std::string> setups;
  auto config = shell.config();
  config.groups.push_back(setup_journaling("a", setups));
  config.groups.push_back(setup_journaling("b", setups));
  auto replacement = setup_journaling("a", setups);
  replacement.setup = [&](CommandContext&, const nlohmann::json&) -> Result<void> {
    setups.push_back("new a");
    return {};
  };
  config.groups.push_back(std::move(replacement));
  shell.desktop.then([&] {
    EXPECT_THAT(shell.app->registry().names(), ElementsAre("recorder", "b", "a"));
    // Registering while running replaces too, and a failing set-up adds nothing.
    CommandGroup failing;
    failing.name = "b";
    failing.setup = [](CommandContext&, const nlohmann::json&) -> Result<void> {
      return fail("nope");
    };
    // The set-up runs before anything is replaced, so the failure leaves the old "b" registered
    // and in its place.
    const auto refused = shell.app->register_group(std::move(failing));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "failed to initialize plugin `b`: nope");
    EXPECT_THAT(shell.app->registry().names(), ElementsAre("recorder", "b", "a"));
    // This one succeeds, so the old "b" goes and the new one is added at the end. Its set-up adds
    // the second "b null" to the journal.
    EXPECT_TRUE(shell.app->register_group(setup_journaling("b", setups)));
    EXPECT_THAT(shell.app->registry().names(), ElementsAre("recorder", "a", "b"));
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  EXPECT_THAT(setups, ElementsAre("b null", "new a", "b null"));
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(ProductConfig, BuildsTheContextCompiledIntoThisBuild) {
  // Uses the product's own configuration instead of the fixture's, and calls its builder directly
  // without running a shell. Comparing the data pointers of the asset tables shows that the store
  // refers to the compiled table and holds no copy of it.
  const auto config = product_shell_config();
  auto context = config.build_context();
  ASSERT_TRUE(context) << context.error().message;
  // Stops the test unless there is exactly one window, as the next check reads the first.
  ASSERT_EQ(context->settings.app.windows.size(), 1u);
  EXPECT_EQ(context->settings.app.windows[0].url, WebviewUrl(ExternalUrl{compiled_panel_url()}));
  EXPECT_EQ(context->identity.name, "Vantorel");
  EXPECT_EQ(context->default_window_icon.size(), 4096u);
  EXPECT_FALSE(context->app_icon);
  // The store serves the pages packed into this build.
  EXPECT_EQ(context->assets.entries().data(), compiled_assets().data());
  EXPECT_TRUE(context->assets.get("/index.html"));
  // 8 MiB, the size that the thread creation message above names.
  EXPECT_EQ(config.context_stack_size, 8u * 1024 * 1024);
}

}  // namespace
}  // namespace vantorel::testing
