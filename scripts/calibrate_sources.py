#!/usr/bin/python3
"""Measures what Solmere EQ's source detection hears in the corpus (scripts/source_corpus.py) and
proposes the class table's centres from the calibration half.

    scripts/calibrate_sources.py CORPUS_DIR FEATURES_TOOL [--block N]

FEATURES_TOOL is build/tools/solmere-source-features. Prints, per kind and feature, the range of the
running averages (from 7 s on) over the calibration half and over the test half, the proposed centre
(the median of the calibration recordings' mean averages), and the confusion table of the detection
as built into the tool, for both halves.
"""
import argparse
import collections
import os
import statistics
import subprocess

FEATURES = ["weight", "body", "clarity", "presence", "air", "punch", "definition", "crest", "flux", "zcr", "side", "dips"]
CLASSES = ["bass", "guitar", "drums", "vocals", "mix"]


def run_tool(tool, corpus, names, block):
    out = subprocess.run([tool, "--block", str(block)] + [os.path.join(corpus, n) for n in names],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    averages, decisions = collections.defaultdict(list), {}
    for line in out.splitlines():
        parts = line.split("\t")
        if parts[0] == "A":
            averages[parts[1]].append([float(v) for v in parts[3:]])
        elif parts[0] == "D":
            decisions[parts[1]] = parts[2:]
    return averages, decisions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("tool")
    parser.add_argument("--block", type=int, default=512)
    args = parser.parse_args()

    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(args.corpus, "manifest.tsv"))][1:]
    averages, decisions = run_tool(args.tool, args.corpus, [r[0] for r in rows], args.block)

    for half in ("calibrate", "test"):
        print("== %s half: feature ranges (min / median of recording means / max of the running averages)" % half)
        for kind in CLASSES + ["other"]:
            names = [r[0] for r in rows if r[1] == kind and r[2] == half and averages.get(r[0])]
            if not names:
                continue
            print("%-7s n=%d" % (kind, len(names)))
            for k, feature in enumerate(FEATURES):
                values = [a[k] for n in names for a in averages[n]]
                means = [statistics.mean(a[k] for a in averages[n]) for n in names]
                print("   %-10s %8.4f %8.4f %8.4f" % (feature, min(values), statistics.median(means), max(values)))

    print("== proposed centres (median over the calibration half of each recording's mean average)")
    for kind in CLASSES:
        names = [r[0] for r in rows if r[1] == kind and r[2] == "calibrate" and averages.get(r[0])]
        if names:
            centre = [statistics.median(statistics.mean(a[k] for a in averages[n]) for n in names) for k in range(len(FEATURES))]
            print("%-7s { %s }" % (kind, ", ".join("%.4g" % c for c in centre)))

    for half in ("calibrate", "test"):
        print("== confusion, %s half (rows: kind; columns: final detected context)" % half)
        table = collections.defaultdict(collections.Counter)
        for r in rows:
            if r[2] == half and r[0] in decisions:
                table[r[1]][decisions[r[0]][0]] += 1
        contexts = ["Bass", "Guitar", "Drums", "Vocals", "Mix", "General"]
        print("%-8s" % "" + "".join("%8s" % c for c in contexts))
        for kind in CLASSES + ["other"]:
            if table[kind]:
                print("%-8s" % kind + "".join("%8d" % table[kind][c] for c in contexts))
    print("== per recording: name kind half final confidence first-decision changes most-in-60s")
    for r in rows:
        if r[0] in decisions:
            print("\t".join([r[0], r[1], r[2]] + decisions[r[0]] + [r[3]]))


if __name__ == "__main__":
    main()
