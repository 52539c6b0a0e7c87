// The settings record: the shell's whole configuration, fixed when the program is built.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/window_settings.hpp"

namespace vantorel {

// A content security policy: either one policy text or directive -> sources.
using ContentSecurityPolicy = std::variant<std::string, std::map<std::string, std::string>>;

// Either "leave every directive alone" (a flag) or the names of the directives to leave alone.
using CspModificationExemption = std::variant<bool, std::vector<std::string>>;

struct AllowDenyScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};
using FileScope = std::variant<std::vector<std::string>, AllowDenyScope>;

struct AssetProtocol {
  bool enabled = false;
  FileScope scope = std::vector<std::string>{};
};

struct BrownfieldPattern {};
struct IsolationPattern {
  std::string directory;
};
using Pattern = std::variant<BrownfieldPattern, IsolationPattern>;

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> dev_csp;
  bool freeze_prototype = false;
  CspModificationExemption dangerous_disable_asset_csp_modification = false;
  AssetProtocol asset_protocol;
  Pattern pattern = BrownfieldPattern{};
  std::vector<nlohmann::json> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
};

struct TrayIconSettings {
  std::string icon_path;
};

struct AppSection {
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  std::optional<TrayIconSettings> tray_icon;
  bool mac_os_private_api = false;
  bool with_global_api = false;
  bool enable_gtk_app_id = false;
};

struct FrontendDirectory {
  std::string path;
};
using FrontendLocation =
    std::variant<std::string /* URL */, FrontendDirectory, std::vector<std::string> /* files */>;

struct BuildSection {
  std::optional<std::string> dev_url;
  std::optional<FrontendLocation> frontend_dist;
};

struct BundleSection {
  std::vector<std::string> icons;
  std::optional<std::string> publisher;
  std::optional<std::string> copyright;
};

// The record keeps its whole shape, so a settings text that names any of its keys reads the same
// here as anywhere. Some fields change nothing in this shell: `app.tray_icon` (it shows no tray
// icon), the three flags `app.mac_os_private_api`, `app.with_global_api` and
// `app.enable_gtk_app_id` (the GTK desktop always uses the application id), and the second names
// `main_binary_name` and `short_name` (the program and its windows go by `product_name`).
struct SettingsRecord {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> short_name;
  std::string identifier;
  AppSection app;
  BuildSection build;
  BundleSection bundle;
  // Command-group name -> its configuration value.
  std::map<std::string, nlohmann::json> plugins;

  // The entry of the plugin section for a group, or null when it has none.
  nlohmann::json plugin_config(const std::string& group) const;
};

// The application's identifier ("com.vantorel.panel"): the record's, the session's single
// instance's and the folder name of its data.
std::string_view application_id();

// The panel URL compiled into this build (the VANTOREL_PANEL_URL build setting).
const char* compiled_panel_url();

// The rest of what a build for another panel may change (docs/your-panel.md): the name the
// program and its window go by, the main window's size and the colour it shows before the page
// paints, whether the web inspector is on (a development build), whether editable fields are
// spell-checked, and whether pages get the zoom keys.
struct CompiledLook {
  const char* product_name = "";
  int window_width = 0;
  int window_height = 0;
  Color background;
  bool inspector = false;
  bool spelling = true;
  bool zoom_keys = false;
};
CompiledLook compiled_look();

// The product's own panel, which a build for another panel names in its notes.
inline constexpr std::string_view kProductPanelUrl = "https://panel.vantorel.com/login";

// Builds the record of this application from the compiled-in values. Fails when the panel URL
// or the version text does not parse.
Result<SettingsRecord> vantorel_settings();

// Builds the record with another panel URL; the compiled-in record is this with
// compiled_panel_url().
Result<SettingsRecord> vantorel_settings(const std::string& panel_url);

}  // namespace vantorel
