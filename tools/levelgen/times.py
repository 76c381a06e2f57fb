#!/usr/bin/env python3
"""Drives levels with their scripted driver and car 0 on the built game and prints the times the level
sources should carry; never writes a source.

    tools/levelgen/times.py --build build/release             all ten levels, both modes
    tools/levelgen/times.py --build build/release 4           level 4, both modes
    tools/levelgen/times.py --build build/release 4 expert    level 4 Expert only

T is the drive's time rounded up to whole seconds, with the game's random draws (laser blinks, vent puffs)
seeded 1 as the tests seed them; it must be 45 to 120 s. `--seeds N` also drives seeds 2..N and shows the
spread a player's laser timing gives. From the Easy T:
three_stars = ceil(1.15 T), two_stars = ceil(1.4 T) (one GameManager holds the stars of both modes), the
Easy countdown 1.6 T; the Expert countdown 1.3 T of the Expert drive. A countdown is rounded up to 5 s and
is never less than two_stars + 10. A source value the rules would set otherwise is shown as "differs";
"STALE" marks one that fails the drive test for these drives (T' <= three_stars <= ceil(1.3 T'),
three_stars < two_stars, two_stars + 10 <= each countdown). Exit status 1 when a drive fails or a value is
stale.
A drive with police chases shows the least lead it kept on them, "TOO CLOSE" under 5 s (Easy) or 3 s
(Expert) or when a chase never set off; that too is exit status 1.
"""

import argparse
import concurrent.futures
import json
import math
import pathlib
import subprocess
import sys
import tomllib

ROOT = pathlib.Path(__file__).resolve().parents[2]
MODES = ("easy", "expert")
T_RANGE = (45, 120)
CHASE_LEAD = {"easy": 5, "expert": 3}  # seconds the reference drive stays ahead of every police chase


def up_to_five(seconds: float) -> int:
    return 5 * math.ceil(seconds / 5 - 1e-9)


def wanted(t_easy: int | None, t_expert: int | None, source_two: int) -> dict[str, int]:
    """Source key -> value the rules give, for the modes whose T is known (the source's two_stars when the
    Easy T is not)."""
    out = {}
    if t_easy is not None:
        out["three_stars"] = math.ceil(1.15 * t_easy - 1e-9)
        out["two_stars"] = math.ceil(1.4 * t_easy - 1e-9)
        out["easy countdown"] = up_to_five(max(1.6 * t_easy, out["two_stars"] + 10))
    if t_expert is not None:
        floor = out.get("two_stars", source_two) + 10
        out["expert countdown"] = up_to_five(max(1.3 * t_expert, floor))
    return out


def source_values(level: int) -> dict[str, int | None]:
    with open(ROOT / "levels" / f"level{level:02d}.toml", "rb") as f:
        src = tomllib.load(f)
    top = src.get("countdown")
    return {
        "three_stars": src.get("three_stars"),
        "two_stars": src.get("two_stars"),
        "easy countdown": src.get("easy", {}).get("countdown", top),
        "expert countdown": src.get("expert", {}).get("countdown", top),
    }


def drive(tool: pathlib.Path, level: int, mode: str, car: int, seed: int = 1) -> dict:
    run = subprocess.run([str(tool), "--level", str(level), "--mode", mode, "--car", str(car), "--seed", str(seed)],
                         capture_output=True, text=True, check=False)
    lines = [line for line in run.stdout.splitlines() if line.startswith("{")]
    if not lines:
        return {"level": level, "mode": mode, "started": False, "error": run.stderr.strip()[-300:]}
    return json.loads(lines[-1])


def describe(d: dict) -> str:
    if not d.get("started"):
        return "did not start " + d.get("error", "")
    where = f"waypoint {d['waypoint']}/{d['waypoints']} at {[round(c, 1) for c in d.get('position', [])]}"
    if d.get("failed"):
        return f"FAILED after {d['seconds']:.1f} s ({d.get('failure', '')!r}), {where}"
    if not d.get("finished"):
        return f"DID NOT FINISH in {d['seconds']:.1f} s, {where}"
    return f"finished in {d['seconds']:.2f} s"


def whole_seconds(d: dict | None) -> int | None:
    if not d or not d.get("finished") or d.get("failed"):
        return None
    return math.ceil(d["seconds"] - 1e-9)


def spread(others: list[dict]) -> str:
    times = [d["seconds"] for d in others if d.get("finished") and not d.get("failed")]
    failed = len(others) - len(times)
    if not others:
        return ""
    text = f"  other seeds {min(times):.1f}-{max(times):.1f} s" if times else "  other seeds"
    return text + (f", {failed} of {len(others)} did not finish" if failed else "")


def chase_ok(mode: str, d: dict) -> bool:
    """Prints the drive's lead on the police, when it met any; false when it is too close."""
    if "chases" not in d:
        return True
    lead = d.get("chase_lead")
    close = lead is None or lead < CHASE_LEAD[mode] or d["chases_set_off"] < d["chases"]
    text = f"{lead:.2f} s" if lead is not None else "none"
    print(f"  {mode:6} chase lead {text} over {d['chases_set_off']} of {d['chases']} chases"
          + (f"   TOO CLOSE (at least {CHASE_LEAD[mode]} s, every chase)" if close else ""))
    return not close


def broken_values(have: dict, drives: dict[str, dict], t: dict) -> dict[str, str]:
    """Source key -> the drive test's rule it breaks for these drives (T' is the unrounded drive time)."""
    out = {}
    three, two = have["three_stars"] or 0, have["two_stars"] or 0
    for mode, d in drives.items():
        if t[mode] is None:
            continue
        seconds = d["seconds"]
        if seconds > three:
            out["three_stars"] = f"{mode} drive {seconds:.1f} s misses it"
        elif three > math.ceil(1.3 * seconds):
            out["three_stars"] = f"above ceil(1.3 x {mode} drive {seconds:.1f} s)"
        countdown = have[f"{mode} countdown"] or 0
        if two + 10 > countdown:
            out[f"{mode} countdown"] = f"less than two_stars + 10 = {two + 10}"
    if two <= three:
        out["two_stars"] = "not above three_stars"
    return out


def report(level: int, drives: dict[str, dict], others: dict[str, list[dict]]) -> bool:
    """Prints one level; true when every reference drive finished and no value is stale."""
    ok = True
    print(f"Level {level}")
    t = {mode: whole_seconds(drives.get(mode)) for mode in MODES}
    for mode, d in drives.items():
        line = f"  {mode:6} {describe(d)}{spread(others.get(mode, []))}"
        if t[mode] is not None:
            line += f"  T = {t[mode]} s"
            if not T_RANGE[0] <= t[mode] <= T_RANGE[1]:
                line += f"  OUT OF {T_RANGE[0]}-{T_RANGE[1]} s"
                ok = False
        else:
            ok = False
        print(line)
    ok = all([chase_ok(mode, d) for mode, d in drives.items()]) and ok
    if t["expert"] is not None and t["easy"] is not None and t["expert"] > math.ceil(1.15 * t["easy"] - 1e-9):
        print(f"  Expert T {t['expert']} s is above ceil(1.15 T_easy): three_stars must come from the Expert T")
    have = source_values(level)
    broken = broken_values(have, drives, t)
    for key, value in wanted(t["easy"], t["expert"], have["two_stars"] or 0).items():
        mark = "   STALE: " + broken[key] if key in broken else ("   (differs)" if have[key] != value else "")
        ok = ok and key not in broken
        print(f"  {key:16} = {value:4}   source {have[key]}{mark}")
    return ok


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("level", nargs="?", type=int, choices=range(1, 11), help="level (default: all)")
    parser.add_argument("mode", nargs="?", choices=MODES, help="mode (default: both)")
    parser.add_argument("--build", default="build/release", help="build folder with tools/level_drive built")
    parser.add_argument("--car", type=int, default=0, help="car to drive (the times are for car 0)")
    parser.add_argument("--jobs", type=int, default=4, help="drives at once")
    parser.add_argument("--seeds", type=int, default=1, help="also drive seeds 2..N and show the spread")
    args = parser.parse_args()
    tool = (ROOT / args.build if not pathlib.Path(args.build).is_absolute() else pathlib.Path(args.build))
    tool = tool / "tools" / "level_drive" / "skyramp-drive"
    if not tool.exists():
        print(f"{tool} is missing: cmake --build {args.build} --target skyramp-drive", file=sys.stderr)
        return 2
    levels = [args.level] if args.level else list(range(1, 11))
    modes = [args.mode] if args.mode else list(MODES)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = {(n, m, s): pool.submit(drive, tool, n, m, args.car, s)
                for n in levels for m in modes for s in range(1, max(args.seeds, 1) + 1)}
    ok = True
    for n in levels:
        reference = {m: runs[(n, m, 1)].result() for m in modes}
        others = {m: [runs[(n, m, s)].result() for s in range(2, args.seeds + 1)] for m in modes}
        ok = report(n, reference, others) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
