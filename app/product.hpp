// The product's configuration of the shell (product.cpp): the context compiled into this build,
// its command groups, and the switches read from the environment.
#pragma once

#include "app/shell_config.hpp"

namespace vantorel {

// The environment variable that switches the web inspector on when set to exactly "true".
inline constexpr const char* kInspectorVariable = "VANTOREL_INSPECTOR";

// The environment variable that asks for web automation when set to exactly "true".
inline constexpr const char* kWebAutomationVariable = "VANTOREL_WEB_AUTOMATION";

// Whether a value of that variable (null when unset) asks for web automation.
bool asks_for_web_automation(const char* value);

// Puts the product's command groups into the configuration: the URL opener among the builder's
// groups (so it stands first in the registry) and the built-in groups in their fixed order.
void add_product_groups(ShellConfig& config);

// The product's configuration: the context of this build (its settings record, package
// identity, icons, compiled-in asset store and permission table) and its command groups.
ShellConfig product_shell_config();

}  // namespace vantorel
