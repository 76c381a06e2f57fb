#!/usr/bin/env python3
"""Fails when an #include crosses a layer the wrong way: the engine (platform/ outside its backends) never
includes the game, the app or the tools; the game folders never include a backend; the stored progress
includes no game folder; and the ad flows reach neither the level nor the menu. With the map of libraries
the build writes (BUILD/layers.json: each library's folder, sources and the libraries it links), it also
fails when a library's source or header includes a header of a library it does not link.

    check_layers.py [ROOT] [--links BUILD/layers.json]   # checks the source tree (default: this file's)
    check_layers.py --self-test
"""

import json
import os
import pathlib
import re
import sys
import tempfile

GAME = ("progress", "level", "content", "menu", "ads", "world", "story")
ABOVE_ENGINE = GAME + ("app", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# (folder whose files are checked, folders under it left out, include prefixes they must not use, why)
RULES = [
    ("platform", ("platform/backends",), tuple(f"{f}/" for f in ABOVE_ENGINE), "the engine includes the game"),
    *((game, (), ("platform/backends/",), "a game folder includes a backend") for game in GAME),
    ("progress", (), tuple(f"{f}/" for f in GAME if f != "progress"), "the stored progress includes the game"),
    ("ads", (), ("level/", "menu/"), "the ad flows include a level or menu header"),
]


def sources(root: pathlib.Path, folder: str, left_out: tuple):
    for path in sorted((root / folder).rglob("*")):
        relative = path.relative_to(root).as_posix()
        if path.suffix in (".h", ".cpp") and not relative.startswith(left_out):
            yield path, relative


def violations(root: pathlib.Path) -> list[str]:
    found = []
    for folder, left_out, forbidden, why in RULES:
        for path, relative in sources(root, folder, left_out):
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1).startswith(forbidden):
                    found.append(f"{relative}:{number}: {why}: {match.group(1)}")
    return found


def library_files(root: pathlib.Path, entry: dict) -> list[str]:
    """A library's sources, and the headers of its folder whose source, if any, is one of them."""
    files = set(entry["sources"])
    for header in sorted((root / entry["folder"]).glob("*.h")):
        source = header.with_suffix(".cpp").relative_to(root).as_posix()
        if not (root / source).exists() or source in files:
            files.add(header.relative_to(root).as_posix())
    return sorted(files)


def link_violations(root: pathlib.Path, libraries: dict) -> list[str]:
    owner = {entry["folder"]: name for name, entry in libraries.items()}
    found = []
    for name, entry in sorted(libraries.items()):
        allowed = {name, *entry["links"]}
        for relative in library_files(root, entry):
            for number, line in enumerate((root / relative).read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                theirs = owner.get(os.path.dirname(match.group(1))) if match else None
                if theirs and theirs not in allowed:
                    found.append(f"{relative}:{number}: {name} includes a header of {theirs}, which it does "
                                 f"not link: {match.group(1)}")
    return found


def self_test() -> int:
    """The check must see each kind of crossing and pass a clean tree."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        files = {
            "platform/core/engine.cpp": '#include "platform/core/engine.h"\n',
            "platform/view/camera.cpp": '#include "level/game_manager.h"\n',
            "platform/backends/sdl_gl/window.cpp": '#include "app/launch_options.h"\n',
            "menu/fade.cpp": '  #  include "platform/backends/sdl_gl/gl_api.h"\n',
            "world/radar.h": '#include "platform/view/camera.h"\n',
            "ads/ads_wrapper.cpp": '#include "progress/player_progress.h"\n#include "level/game_manager.h"\n',
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = violations(root)
        expected = ["platform/view/camera.cpp:1: the engine includes the game: level/game_manager.h",
                    "menu/fade.cpp:1: a game folder includes a backend: platform/backends/sdl_gl/gl_api.h",
                    "ads/ads_wrapper.cpp:2: the ad flows include a level or menu header: level/game_manager.h"]
        if sorted(found) != sorted(expected):
            print("self-test failed:", *found, sep="\n  ")
            return 1
        libraries = {
            "skyramp_core": {"folder": "platform/core", "sources": ["platform/core/engine.cpp"], "links": []},
            "skyramp_menu": {"folder": "menu", "sources": ["menu/fade.cpp"], "links": ["skyramp_core"]},
            "skyramp_world": {"folder": "world", "sources": [], "links": ["skyramp_core"]},
            "skyramp_ads": {"folder": "ads", "sources": ["ads/ads_wrapper.cpp"], "links": ["skyramp_core"]},
        }
        (root / "menu/fade.h").write_text('#include "world/radar.h"\n#include "platform/core/engine.h"\n')
        found = link_violations(root, libraries)
        expected = ["menu/fade.h:1: skyramp_menu includes a header of skyramp_world, which it does not link: "
                    "world/radar.h"]
        if found != expected:
            print("self-test failed:", *found, sep="\n  ")
            return 1
    print("self-test passed")
    return 0


def main(argv: list[str]) -> int:
    if argv[1:] == ["--self-test"]:
        return self_test()
    links = None
    if "--links" in argv:
        at = argv.index("--links")
        links = json.loads(pathlib.Path(argv[at + 1]).read_text())
        argv = argv[:at] + argv[at + 2:]
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    found = violations(root) + (link_violations(root, links) if links is not None else [])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
