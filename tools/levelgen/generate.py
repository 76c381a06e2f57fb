#!/usr/bin/env python3
"""Makes the level scenes, the car prefabs and the menu scene from the sources in levels/.

    tools/levelgen/generate.py            write scenes/ from levels/
    tools/levelgen/generate.py --check    exit 1, naming each file, when scenes/ differs from what the
                                          sources make (the test suite runs this)
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import cars  # noqa: E402
import levels  # noqa: E402
import motion  # noqa: E402
import menu  # noqa: E402
from scene_json import dump  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def outputs(source: pathlib.Path) -> dict[str, str]:
    """Relative path under the scenes folder -> file text, for everything the sources make."""
    car_list = cars.load_cars(source / "cars")
    made = {}
    for index, car in enumerate(car_list):
        made[f"prefabs/car{index}.json"] = dump(cars.car_prefab(car))
    made["Menu.json"] = dump(menu.menu_scene(source / "menu", car_list))
    motion.CONTROLLERS.clear()
    for level in levels.load_levels(source):
        made[f"{level.number}.json"] = dump(levels.level_scene(level))
    for name, controller in sorted(motion.CONTROLLERS.items()):
        made[f"animations/{name}.json"] = dump(controller)
    return made


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--levels", type=pathlib.Path, default=ROOT / "levels", help="source folder")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "scenes", help="scenes folder")
    args = parser.parse_args()

    stale = []
    made = outputs(args.levels)
    # Clips of moving obstacles no source uses any more: removed, or named by --check.
    for path in sorted((args.out / "animations").glob("motion_*.json")):
        relative = f"animations/{path.name}"
        if relative not in made:
            if args.check:
                stale.append(relative)
            else:
                path.unlink()
    for relative, text in made.items():
        path = args.out / relative
        if args.check:
            if not path.exists() or path.read_text(encoding="utf-8") != text:
                stale.append(relative)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")
    if stale:
        for relative in stale:
            print(f"{args.out / relative}: differs from what {args.levels} makes; run tools/levelgen/generate.py",
                  file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
