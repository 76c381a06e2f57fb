#!/usr/bin/env python3
"""Takes the docs/levels pictures: each level and mode at its signature spot, and the contact sheet.

    tools/levelgen/shots.py --build build/release              every level and mode, then the sheet
    tools/levelgen/shots.py --build build/release 7 expert     one picture

The reference drive (car 0, seed 1) is driven headless first to find when the car comes near the spot's
object; the game then drives the same drive in a window under Xvfb and keeps that frame. Needs xvfb-run.
"""

import argparse
import concurrent.futures
import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "docs" / "levels"
MODES = ("easy", "expert")
XVFB = ["xvfb-run", "-a", "-s", "-screen 0 1600x900x24"]

# Level -> the objects that make its signature spot (the first one the drive comes near is used) and how
# near the car comes before the picture is taken; or the driving seconds of the spot, where an object's
# tip panel would hide the view by the time the car is near it.
SPOTS = {
    1: (["Finish Arch"], 45),
    2: (["Police Car"], 30),
    3: 6.7,
    4: (["Laser Gate"], 25),
    5: (["Fire", "Falling Bridge"], 25),
    6: (["Roadblock"], 35),
    7: (["Wall Ride", "Moving Platform"], 30),
    8: (["Wrecking Ball", "Exploding Truck"], 30),
    9: (["Pendulum Gate"], 25),
    10: (["Laser Gate", "Police Chaser"], 25),
}


def drive_line(build: pathlib.Path, level: int, mode: str, name: str, distance: float) -> dict:
    tool = build / "tools" / "level_drive" / "skyramp-drive"
    run = subprocess.run([str(tool), "--level", str(level), "--mode", mode, "--near", name,
                          "--distance", str(distance)], capture_output=True, text=True, check=False)
    lines = [line for line in run.stdout.splitlines() if line.startswith("{")]
    return json.loads(lines[-1]) if lines else {}


def spot_seconds(build: pathlib.Path, level: int, mode: str) -> tuple[float, str]:
    """Driving seconds at which the car nears the signature spot, and what it nears."""
    if isinstance(SPOTS[level], float):
        return SPOTS[level], "fixed time"
    names, distance = SPOTS[level]
    line = {}
    for name in names:
        line = drive_line(build, level, mode, name, distance)
        if "near_seconds" in line:
            return line["near_seconds"], name
    return line.get("seconds", 20) / 2, "half-way"


def tip_panels(level: int, mode: str) -> list[str]:
    """Paths of the scene's tip panels: the story tip and the mode's own tip canvas."""
    scene = json.loads((ROOT / "scenes" / f"{level}.json").read_text())
    root = "ExpertMode" if mode == "expert" else "EasyMode"
    paths = []
    for obj in scene["objects"]:
        if obj.get("name") == "Tip":
            paths.append("Tip")
        if obj.get("name") == root:
            paths += [f"{root}/{c['name']}" for c in obj.get("children", []) if c.get("name") == "Tip Canvas"]
    return paths


def script_shot(game: pathlib.Path, level: int, mode: str, seconds: float, out: pathlib.Path) -> None:
    root = "ExpertMode" if mode == "expert" else "EasyMode"
    unlocked = "LevelsUnlockedExpert" if mode == "expert" else "LevelsUnlockedEasy"
    steps = [{"advance": 1}, {"click": "Skip/Btn_Skip"}, {"advance": 4.5},
             {"call": f"{root}/Test Driver", "component": "WaypointDriver", "operation": "SetEnabled",
              "argument": {"bool": True}}]
    steps += [{"destroy": path} for path in tip_panels(level, mode)]
    steps += [{"advance": seconds}, {"screenshot": str(out)}]
    script = OUT / f".shot-{level}-{mode}.json"
    script.write_text(json.dumps({"seed": 1, "store": {"TutorialDone": 1, unlocked: level}, "steps": steps}))
    data = OUT / f".shot-{level}-{mode}-data"
    subprocess.run(XVFB + [str(game), "--script", str(script), "--window", "--level", str(level), "--mode", mode,
                           "--car", "0", "--width", "1600", "--height", "900", "--data-dir", str(data)],
                   capture_output=True, text=True, check=False)
    script.unlink()
    subprocess.run(["rm", "-rf", str(data)], check=False)


def take(build: pathlib.Path, level: int, mode: str) -> pathlib.Path | None:
    seconds, what = spot_seconds(build, level, mode)
    out = OUT / f"level{level:02d}-{mode}.png"
    game = build / "app" / "skyramp"
    if level >= 3:
        script_shot(game, level, mode, seconds, out)
    else:
        subprocess.run(XVFB + [str(game), "--level", str(level), "--mode", mode, "--car", "0", "--seed", "1",
                               "--profile", "300", "--frames", str(max(1, round(seconds * 60))), "--width",
                               "1600", "--height", "900", "--screenshot", str(out)],
                       capture_output=True, text=True, check=False)
    print(f"level {level} {mode}: {what} at {seconds:.1f} s -> {out.relative_to(ROOT)}"
          + ("" if out.exists() else "  (NO PICTURE)"))
    return out if out.exists() else None


def sheet(build: pathlib.Path, mode: str) -> None:
    tool = build / "tools" / "contact_sheet" / "skyramp-contact-sheet"
    tiles = [f"{OUT / f'level{n:02d}-{mode}.png'}:{n}" for n in range(1, 11)]
    out = OUT / f"contact-sheet-{mode}.png"
    subprocess.run([str(tool), "--out", str(out), "--columns", "5", *tiles], check=True)
    print(f"contact sheet -> {out.relative_to(ROOT)}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("level", nargs="?", type=int, choices=range(1, 11))
    parser.add_argument("mode", nargs="?", choices=MODES)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--jobs", type=int, default=4, help="pictures taken at once")
    args = parser.parse_args()
    build = ROOT / args.build
    OUT.mkdir(parents=True, exist_ok=True)
    levels = [args.level] if args.level else list(range(1, 11))
    modes = [args.mode] if args.mode else list(MODES)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        shots = [pool.submit(take, build, n, m) for n in levels for m in modes]
    missing = [not shot.result() for shot in shots]
    if not args.level:
        for m in modes:
            sheet(build, m)
    return 1 if any(missing) else 0


if __name__ == "__main__":
    sys.exit(main())
