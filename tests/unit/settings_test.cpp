// The settings record of this application, its package identity and the version parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "config/package_identity.hpp"
#include "config/settings.hpp"

namespace vantorel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kPanel = "https://panel.example.com/login";

TEST(SettingsRecord, TopLevelAndSections) {
  // The record comes as a Result, so success is asserted before anything is read through it; a
  // failure ends the test with the error's text.
  auto record = vantorel_settings(kPanel);
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(record->product_name, "Vantorel");
  EXPECT_EQ(record->version, "1.0.0");
  EXPECT_FALSE(record->main_binary_name);
  EXPECT_FALSE(record->short_name);
  EXPECT_EQ(record->identifier, "com.vantorel.panel");

  const AppSection& app = record->app;
  ASSERT_EQ(app.windows.size(), 1u);
  EXPECT_FALSE(app.tray_icon);
  EXPECT_FALSE(app.mac_os_private_api || app.with_global_api || app.enable_gtk_app_id);

  const SecuritySettings& security = app.security;
  EXPECT_FALSE(security.csp);
  EXPECT_FALSE(security.dev_csp);
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_EQ(security.dangerous_disable_asset_csp_modification, CspModificationExemption(false));
  EXPECT_FALSE(security.asset_protocol.enabled);
  // get_if gives null when the scope holds another alternative than a plain list, hence the
  // assertion before the pointer is used.
  auto* allowed = std::get_if<std::vector<std::string>>(&security.asset_protocol.scope);
  ASSERT_NE(allowed, nullptr);
  EXPECT_TRUE(allowed->empty());
  EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(security.pattern));
  EXPECT_TRUE(security.capabilities.empty());
  EXPECT_FALSE(security.headers);

  EXPECT_EQ(record->build.dev_url, kPanel);
  ASSERT_TRUE(record->build.frontend_dist);
  // The inner * reaches the variant inside the optional and & takes its address for get_if, which
  // is why the optional is asserted first.
  auto* dist = std::get_if<FrontendDirectory>(&*record->build.frontend_dist);
  ASSERT_NE(dist, nullptr);
  EXPECT_EQ(dist->path, "../dist");

  EXPECT_EQ(record->bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                            "icons/128x128@2x.png",
                                                            "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_FALSE(record->bundle.publisher);
  EXPECT_FALSE(record->bundle.copyright);

  // With an empty plugin section every command group is configured with null.
  EXPECT_TRUE(record->plugins.empty());
  EXPECT_TRUE(record->plugin_config("path").is_null());
}

TEST(SettingsRecord, PluginConfigIsTheGroupsEntry) {
  SettingsRecord record;
  record.plugins["opener"] = {{"requireLiteralLeadingDot", false}};
  EXPECT_EQ(record.plugin_config("opener"), nlohmann::json({{"requireLiteralLeadingDot", false}}));
  // A group without an entry gets null rather than an error, even when other groups are
  // configured.
  EXPECT_TRUE(record.plugin_config("shell").is_null());
}

// Checks the window twice: field by field, so that a failure names the field, and then as a whole
// against a default WindowSettings with the intended changes, so that a change to some other
// compared field shows up too.
TEST(SettingsRecord, MainWindowDiffersFromTheDefaultsOnlyWhereTheTableSays) {
  auto record = vantorel_settings(kPanel);
  ASSERT_TRUE(record.ok()) << record.error().message;
  const WindowSettings& main = record->app.windows.front();

  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url, WebviewUrl(ExternalUrl{kPanel}));
  EXPECT_TRUE(main.center);
  EXPECT_EQ(main.width, 1440);
  EXPECT_EQ(main.height, 900);
  EXPECT_EQ(main.min_width, 1100);
  EXPECT_EQ(main.min_height, 720);
  EXPECT_FALSE(main.max_width);
  EXPECT_FALSE(main.max_height);
  EXPECT_FALSE(main.position());
  EXPECT_EQ(main.title, "Vantorel");
  EXPECT_EQ(main.title_bar_style, TitleBarStyle::Overlay);
  EXPECT_TRUE(main.hidden_title);
  EXPECT_EQ(main.background_color, (Color{7, 17, 31, 255}));
  EXPECT_FALSE(main.theme);

  // Every other key stays at its default.
  WindowSettings expected;
  // The label and the create flag are not set here, although they are checked above: "main" and
  // true have to come from the defaults.
  expected.url = ExternalUrl{kPanel};
  expected.center = true;
  expected.width = 1440;
  expected.height = 900;
  expected.min_width = 1100;
  expected.min_height = 720;
  expected.title = "Vantorel";
  expected.title_bar_style = TitleBarStyle::Overlay;
  expected.hidden_title = true;
  expected.background_color = Color{7, 17, 31, 255};
  EXPECT_EQ(main, expected);
}

TEST(SettingsRecord, CompiledPanelUrlBuildsTheRecord) {
  // Without an argument the record is built from compiled_panel_url(), so this also fails when the
  // URL compiled in is not acceptable.
  auto record = vantorel_settings();
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(record->build.dev_url, compiled_panel_url());
}

TEST(SettingsRecord, PanelUrlOfAnotherSchemeIsACustomSchemeUrl) {
  auto record = vantorel_settings("vantorel://localhost/index.html");
  ASSERT_TRUE(record.ok()) << record.error().message;
  // The scheme decides the alternative: the https address of the other tests becomes an
  // ExternalUrl, this one a CustomSchemeUrl with its text unchanged.
  EXPECT_EQ(record->app.windows.front().url,
            WebviewUrl(CustomSchemeUrl{"vantorel://localhost/index.html"}));
}

// The table the build's panel URL gate reads too: what builds must also start.
TEST(SettingsRecord, PanelUrlTableOfTheBuildGate) {
  std::ifstream table(VANTOREL_SOURCE_DIR "/tests/fixtures/panel_urls.txt");
  ASSERT_TRUE(table) << "the panel URL table is missing";
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    // A row is a verdict, a tab and the URL. Blank lines, lines starting with # and lines without
    // a tab are skipped and not counted.
    const auto tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos)
      continue;
    ++rows;
    const std::string verdict = line.substr(0, tab);
    // The split is at the first tab, so a further tab or space stays part of the URL under test.
    const std::string url = line.substr(tab + 1);
    auto record = vantorel_settings(url);
    if (verdict == "accepted") {
      ASSERT_TRUE(record.ok()) << url << ": " << record.error().message;
      // Loaded byte for byte, never decoded and written again.
      const WebviewUrl& loaded = record->app.windows.front().url;
      // Points into the record's own variant, so it is valid just as long as this row's record. If
      // the variant held neither alternative, std::get would throw and fail the test.
      const std::string* text = std::get_if<ExternalUrl>(&loaded)
                                    ? &std::get<ExternalUrl>(loaded).url
                                    : &std::get<CustomSchemeUrl>(loaded).url;
      EXPECT_EQ(*text, url);
      EXPECT_EQ(record->build.dev_url, url);
    } else {
      // A misspelt verdict fails here instead of passing for "refused".
      ASSERT_EQ(verdict, "refused");
      ASSERT_FALSE(record.ok()) << url;
      // The fixed start of the message, with the URL quoted, is compared; the reason after the
      // colon may differ from row to row.
      EXPECT_THAT(record.error().message,
                  StartsWith("the panel URL \"" + url + "\" is not an absolute URL: "));
    }
  }
  // Without this, a table with no usable rows would pass without having tested anything.
  EXPECT_GT(rows, 0);
}

TEST(PackageIdentity, OfThisApplication) {
  auto record = vantorel_settings(kPanel);
  ASSERT_TRUE(record.ok());
  auto identity = package_identity(*record);
  ASSERT_TRUE(identity.ok()) << identity.error().message;
  EXPECT_EQ(identity->name, "Vantorel");
  // The last two members are the lists of pre-release and build identifiers, both empty for 1.0.0.
  EXPECT_EQ(identity->version, (SemanticVersion{1, 0, 0, {}, {}}));
  EXPECT_EQ(identity->version.to_string(), "1.0.0");
  EXPECT_EQ(identity->authors, "Vantorel");
  EXPECT_EQ(identity->description, "Vantorel");
  EXPECT_EQ(identity->package_name, "vantorel");
}

TEST(PackageIdentity, FaultyOrMissingVersionFails) {
  auto record = vantorel_settings(kPanel);
  ASSERT_TRUE(record.ok());
  // The record takes a faulty version without complaint; it is package_identity that parses the
  // text and refuses it.
  record->version = "1.0";
  auto faulty = package_identity(*record);
  ASSERT_FALSE(faulty.ok());
  EXPECT_EQ(faulty.error().message, "invalid version \"1.0\": expected MAJOR.MINOR.PATCH");
  // A missing version has a message of its own, distinct from that for a version that does not
  // parse.
  record->version.reset();
  auto missing = package_identity(*record);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "the settings record has no version");
}

TEST(SemanticVersion, ValidVersionsParseAndWriteBack) {
  struct Case {
    const char* text;
    SemanticVersion version;
  };
  // The first hyphen after the patch number starts the pre-release and later ones belong to
  // identifiers, so "1.2.3----RC-SNAPSHOT" yields "---RC-SNAPSHOT". After a plus sign a hyphen is
  // ordinary text. Leading zeros are accepted in build metadata ("007") and in identifiers that
  // are not purely numeric ("0valid"). The largest number, 18446744073709551615, is 2^64 - 1.
  const Case cases[] = {
      {"0.0.4", {0, 0, 4, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.1.2-prerelease+meta", {1, 1, 2, {"prerelease"}, {"meta"}}},
      {"1.1.2+meta-valid", {1, 1, 2, {}, {"meta-valid"}}},
      {"1.0.0-alpha.beta.1", {1, 0, 0, {"alpha", "beta", "1"}, {}}},
      {"1.0.0-alpha0.valid", {1, 0, 0, {"alpha0", "valid"}, {}}},
      {"1.0.0-alpha.0valid", {1, 0, 0, {"alpha", "0valid"}, {}}},
      {"1.0.0-0A.is.legal", {1, 0, 0, {"0A", "is", "legal"}, {}}},
      {"1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
       {1, 0, 0, {"alpha-a", "b-c-somethinglong"}, {"build", "1-aef", "1-its-okay"}}},
      {"1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
       {1, 2, 3, {"---RC-SNAPSHOT", "12", "9", "1--", "12"}, {"788"}}},
      {"1.0.0+0.build.1-rc.10000aaa-kk-0.1",
       {1, 0, 0, {}, {"0", "build", "1-rc", "10000aaa-kk-0", "1"}}},
      {"1.0.0-0", {1, 0, 0, {"0"}, {}}},
      {"1.0.0+007", {1, 0, 0, {}, {"007"}}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, {}, {}}},
  };
  for (const auto& c : cases) {
    auto version = SemanticVersion::parse(c.text);
    ASSERT_TRUE(version.ok()) << c.text << ": " << version.error().message;
    EXPECT_EQ(*version, c.version) << c.text;
    // Writing back must give the input exactly, so no part may be normalised or dropped while
    // parsing.
    EXPECT_EQ(version->to_string(), c.text);
  }
}

TEST(SemanticVersion, InvalidVersionsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The shape is judged before the numbers: "1.2.3.DEV" has four parts and gets the general
  // reason, while "1..3" has three and is told that the minor one is empty. Spaces are not
  // trimmed, so they end up in the quoted part. The first plus sign alone separates, which leaves
  // "meta+meta" as one bad identifier. The last row is one past the largest 64-bit number and must
  // be refused, not wrapped to 0.
  const Case cases[] = {
      {"", "expected MAJOR.MINOR.PATCH"},
      {"1", "expected MAJOR.MINOR.PATCH"},
      {"1.2", "expected MAJOR.MINOR.PATCH"},
      {"1.2.3.DEV", "expected MAJOR.MINOR.PATCH"},
      {"1.2-SNAPSHOT", "expected MAJOR.MINOR.PATCH"},
      {"-invalid+invalid", "expected MAJOR.MINOR.PATCH"},
      {"v1.2.3", "the major version \"v1\" is not a number"},
      {" 1.2.3", "the major version \" 1\" is not a number"},
      {"1.2.3 ", "the patch version \"3 \" is not a number"},
      {"1..3", "the minor version is empty"},
      {"01.1.1", "the major version \"01\" has a leading zero"},
      {"1.01.1", "the minor version \"01\" has a leading zero"},
      {"1.1.01", "the patch version \"01\" has a leading zero"},
      {"1.2.3-0123", "the pre-release identifier \"0123\" is numeric and has a leading zero"},
      {"1.2.3-", "the pre-release has an empty identifier"},
      {"1.0.0-alpha..1", "the pre-release has an empty identifier"},
      {"1.0.0-alpha_beta",
       "the pre-release identifier \"alpha_beta\" may hold only ASCII letters, digits and \"-\""},
      {"1.1.2+.123", "the build metadata has an empty identifier"},
      {"9.8.7+meta+meta",
       "the build metadata identifier \"meta+meta\" may hold only ASCII letters, digits and "
       "\"-\""},
      {"18446744073709551616.0.0",
       "the major version \"18446744073709551616\" is larger than 18446744073709551615"},
  };
  for (const auto& c : cases) {
    auto version = SemanticVersion::parse(c.text);
    ASSERT_FALSE(version.ok()) << c.text;
    // The whole message is compared: the input is quoted in full first, and the reason then quotes
    // just the faulty part.
    EXPECT_EQ(version.error().message,
              std::string("invalid version \"") + c.text + "\": " + c.reason);
  }
}

}  // namespace
}  // namespace vantorel
