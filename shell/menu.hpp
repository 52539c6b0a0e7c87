// The default application menu, built from the package identity and the settings record.
#pragma once

#include "base/result.hpp"
#include "config/package_identity.hpp"
#include "config/settings.hpp"
#include "desktop/menu_model.hpp"

namespace vantorel {

// The standard menu of the application: the application submenu (titled with the package's
// name), then File, Edit, View, Window and Help. Every item is a predefined one with its kind's
// label and shortcut; only About carries data of its own (name, version, and the bundle's
// copyright and publisher when they are set).
Result<Menu> build_default_menu(const PackageIdentity& identity, const SettingsRecord& settings);

}  // namespace vantorel
