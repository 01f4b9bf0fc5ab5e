#!/usr/bin/env python3
"""Runs scripts/plot-lab on a small lab folder where most classes never played: it writes
its five PNGs, and refuses a folder without lab results with a message."""

import csv
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PLOT = os.path.join(HERE, "..", "..", "scripts", "plot-lab")
PNGS = ["win_rate_by_class.png", "damage_per_minute_by_class.png", "kills_deaths_by_class.png",
        "win_rate_by_side.png", "match_results.png"]


def hero_class(hero_id, matches):
    played = matches > 0
    return {"hero_id": hero_id, "name": f"Class{hero_id}", "matches": matches, "wins": matches // 2, "draws": 0,
            "losses": matches - matches // 2, "minutes": 5.0 * matches,
            "win_rate": 0.5 if played else None, "win_rate_95": [0.1, 0.9] if played else None,
            "kills_per_minute": 1.0 if played else None, "deaths_per_minute": 0.8 if played else None,
            "damage_per_minute": 200.0 if played else None}


def write_lab(folder):
    side = {"matches": 2, "wins": 1, "draws": 0, "losses": 1, "win_rate": 0.5, "win_rate_95": [0.09, 0.91]}
    summary = {
        "matches": 2,
        "classes": [hero_class(0, 2), hero_class(1, 2)] + [hero_class(i, 0) for i in range(2, 9)],
        "modes": [{"mode": 0, "title": "Competitive", "matches": 2, "sides": [dict(side, team=0), dict(side, team=1)],
                   "match_minutes": {"mean": 5.0, "min": 5.0, "max": 5.0}, "ended_by": {}}],
        "per_match": [{"seed": 1, "mode": 0, "minutes": 5.0, "wall_seconds": 1.0, "team_scores": [4, 2]},
                      {"seed": 2, "mode": 0, "minutes": 5.0, "wall_seconds": 1.0, "team_scores": [1, 3]}],
    }
    with open(os.path.join(folder, "summary.json"), "w") as f:
        json.dump(summary, f)
    with open(os.path.join(folder, "matches.csv"), "w", newline="") as f:
        rows = csv.writer(f)
        rows.writerow(["seed", "mode", "player_id", "bot", "team", "hero_id", "hero", "kills", "deaths", "damage",
                       "result", "coins", "minutes"])
        for seed, (winner, loser) in ((1, (0, 1)), (2, (1, 0))):
            rows.writerow([seed, 0, 0, 0, 0, winner, f"Class{winner}", 3, 1, 900, "win", 120, 5.0])
            rows.writerow([seed, 0, 21, 1, 1, loser, f"Class{loser}", 1, 3, 400, "loss", "", 5.0])


def main():
    with tempfile.TemporaryDirectory() as folder:
        write_lab(folder)
        done = subprocess.run([PLOT, folder], capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            sys.exit(f"plot-lab exited {done.returncode}:\n{done.stderr}")
        pictures = [os.path.join(folder, p) for p in PNGS]
        missing = [p for p in pictures if not os.path.exists(p) or os.path.getsize(p) == 0]
        if missing:
            sys.exit(f"plot-lab wrote no {missing}")
        empty = os.path.join(folder, "empty")
        os.mkdir(empty)
        refused = subprocess.run([PLOT, empty], capture_output=True, text=True, timeout=60)
        if refused.returncode == 0 or "holds no lab results" not in refused.stderr:
            sys.exit(f"plot-lab on an empty folder exited {refused.returncode}: {refused.stderr}")


if __name__ == "__main__":
    main()
