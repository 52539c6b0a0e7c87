#!/usr/bin/env python3
"""Compiles page scripts into the program: writes a C++ file that defines, for every given .js
file, a string constant named after it (internals.js -> kInternals) in the namespace
vantorel::script_sources, and all() listing them by file name (bridge/script_sources.hpp)."""

import pathlib
import sys

DELIMITER = "page_js"


def constant_name(path: pathlib.Path) -> str:
    return "k" + "".join(word.capitalize() for word in path.stem.split("_"))


def main() -> int:
    if len(sys.argv) < 3:
        print("usage: embed_scripts.py OUTPUT.cpp SCRIPT.js...", file=sys.stderr)
        return 2
    output = pathlib.Path(sys.argv[1])
    scripts = [pathlib.Path(arg) for arg in sys.argv[2:]]
    lines = [
        "// Written by tools/embed_scripts.py from bridge/scripts/*.js. Do not edit.",
        '#include "bridge/script_sources.hpp"',
        "",
        "namespace vantorel::script_sources {",
        "",
    ]
    for script in scripts:
        text = script.read_text(encoding="utf-8")
        if f'){DELIMITER}"' in text:
            print(f"{script}: contains the raw-string delimiter", file=sys.stderr)
            return 1
        lines.append(f'const std::string_view {constant_name(script)} = '
                     f'R"{DELIMITER}({text}){DELIMITER}";')
    lines += ["", "std::span<const Source> all() {", "  static const Source sources[] = {"]
    lines += [f'      {{"{s.name}", {constant_name(s)}}},' for s in scripts]
    lines += ["  };", "  return sources;", "}", "", "}  // namespace vantorel::script_sources", ""]
    output.write_text("\n".join(lines), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
