#!/usr/bin/env python3
"""Expands the default permission sets into the program's permission table.

    write_permission_table.py <default_sets.json> <output .cpp>

Every command of every set becomes one identifier, "plugin:<group>|<command>", with one grant
for the shell's own pages in the grant's windows. A permission that carries a scope and no
command adds its values to its group's global scope. Anything else in the file stops the build.
"""

import json
import sys

# The first line of the written file.
WRITTEN_BY = ("// Written by tools/write_permission_table.py from "
              "bridge/permissions/default_sets.json.")


def fail(message):
    sys.exit(f"write_permission_table: {message}")


def cpp_literal(text):
    """The text as a C++ string literal: printable ASCII as it stands, other bytes in octal."""
    out = '"'
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\?':
            out += "\\" + c
        elif 0x20 <= byte < 0x7F:
            out += c
        else:
            out += f"\\{byte:03o}"
    return out + '"'


def string_list(value, what):
    if not isinstance(value, list) or not all(isinstance(v, str) and v for v in value):
        fail(f"{what} must be a list of non-empty strings")
    return value


def expand(sets_file):
    windows = string_list(sets_file.get("grant", {}).get("windows"), "grant.windows")
    identifiers = []
    scopes = {}  # group -> {"allow": [...], "deny": [...]}
    for entry in sets_file.get("sets", []):
        name = entry.get("name", "?")
        group = entry.get("group")
        if not isinstance(group, str) or not group or "|" in group:
            fail(f"set {name} needs a group name without '|'")
        permissions = [{"name": name, "commands": entry.get("commands", [])}]
        permissions += entry.get("permissions", [])
        for permission in permissions:
            what = f"{name}: {permission.get('name', '?')}"
            commands = string_list(permission.get("commands", []), f"{what} commands")
            scope = permission.get("scope")
            if scope is not None:
                if commands:
                    fail(f"{what}: a scope of single commands is not supported")
                if set(scope) - {"allow", "deny"}:
                    fail(f"{what}: a scope has only allow and deny lists")
                target = scopes.setdefault(group, {"allow": [], "deny": []})
                target["allow"] += scope.get("allow", [])
                target["deny"] += scope.get("deny", [])
            for command in commands:
                identifier = f"plugin:{group}|{command}"
                if identifier in identifiers:
                    fail(f"{identifier} is granted twice")
                identifiers.append(identifier)
    return windows, identifiers, scopes


def render(windows, identifiers, scopes):
    def literal_list(values, indent="    "):
        return "".join(f"{indent}{cpp_literal(v)},\n" for v in values)

    def json_list(values):
        return literal_list([json.dumps(v, ensure_ascii=False, separators=(",", ":"))
                             for v in values], "        ")

    scope_rows = "".join(
        f"  table.global_scopes[{cpp_literal(group)}] = Scope{{\n"
        f"      parse_all({{\n{json_list(scope['allow'])}      }}),\n"
        f"      parse_all({{\n{json_list(scope['deny'])}      }}),\n"
        f"  }};\n"
        for group, scope in sorted(scopes.items()))
    return f"""{WRITTEN_BY}
// Do not edit: change the sets and build again.
#include <initializer_list>

#include "bridge/permission_table.hpp"

namespace vantorel {{
namespace {{

std::vector<nlohmann::json> parse_all(std::initializer_list<const char*> texts) {{
  std::vector<nlohmann::json> values;
  for (const char* text : texts)
    values.push_back(nlohmann::json::parse(text));
  return values;
}}

}}  // namespace

PermissionTable app_permission_table() {{
  const std::vector<std::string> windows = {{
{literal_list(windows)}  }};
  const char* const identifiers[] = {{
{literal_list(identifiers)}  }};
  PermissionTable table;
  for (const char* identifier : identifiers)
    table.allowed[identifier] = {{PermissionEntry{{Local{{}}, windows, {{}}, std::nullopt}}}};
{scope_rows}  table.app_commands_checked = false;
  return table;
}}

}}  // namespace vantorel
"""


def main():
    if len(sys.argv) != 3:
        fail("usage: write_permission_table.py <default_sets.json> <output .cpp>")
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            sets_file = json.load(f)
    except (OSError, ValueError) as error:
        fail(f"cannot read {sys.argv[1]}: {error}")
    text = render(*expand(sets_file))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
