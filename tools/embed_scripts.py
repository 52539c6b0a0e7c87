#!/usr/bin/env python3
"""Compiles page files (scripts, and the styles beside them) into the program: writes a C++ file
that defines, for every given file, a string constant named after it (internals.js -> kInternals)
in the given namespace, whose declarations are in the given header; with --list, also all(),
listing them by file name (as bridge/script_sources.hpp declares it). cmake/EmbedTexts.cmake
calls it."""

import argparse
import pathlib
import sys

DELIMITER = "page_js"


def constant_name(path: pathlib.Path) -> str:
    return "k" + "".join(word.capitalize() for word in path.stem.split("_"))


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True, help="the header declaring the constants")
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--list", action="store_true", help="also define all()")
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("files", type=pathlib.Path, nargs="+")
    args = parser.parse_args()

    names = [constant_name(f) for f in args.files]
    for name in set(names):
        if names.count(name) > 1:
            clashing = ", ".join(str(f) for f, n in zip(args.files, names) if n == name)
            print(f"{clashing}: all would be {name}", file=sys.stderr)
            return 1
    # Named as in the source tree: the folder and the one above it (bridge/scripts).
    folders = sorted({f"{f.resolve().parent.parent.name}/{f.resolve().parent.name}"
                      for f in args.files})
    lines = [
        f"// Written by tools/embed_scripts.py from {', '.join(folders)}. Do not edit.",
        f'#include "{args.header}"',
        "",
        f"namespace {args.namespace} {{",
        "",
    ]
    for path, name in zip(args.files, names):
        text = path.read_text(encoding="utf-8")
        if f'){DELIMITER}"' in text:
            print(f"{path}: contains the raw-string delimiter", file=sys.stderr)
            return 1
        lines.append(f'const std::string_view {name} = R"{DELIMITER}({text}){DELIMITER}";')
    if args.list:
        lines += ["", "std::span<const Source> all() {", "  static const Source sources[] = {"]
        lines += [f'      {{"{f.name}", {n}}},' for f, n in zip(args.files, names)]
        lines += ["  };", "  return sources;", "}"]
    lines += ["", f"}}  // namespace {args.namespace}", ""]
    args.output.write_text("\n".join(lines), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
