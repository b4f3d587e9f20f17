#!/usr/bin/env bash
# The tree of the 1M-game benchmark (/tmp/g1m.pgn, made if missing) at 24
# plies, minimum 5, built by tools/cluster-build on a local cluster of 4
# workers in 8 parts, against one --large run of the whole file: the time
# of each and its peak memory. The peak is the largest sum of the resident
# memory of the build's processes (the tool, the scheduler, the workers and
# the runs of the program), sampled every 0.1 s; the one run's is also given
# as the kernel counts it. Both trees are exported and compared.
# Usage: cluster_build.sh [BUILD_DIR] [RUNS]
set -u
build=${1:-build}
runs=${2:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$build" && pwd)/quarnel
games=/tmp/g1m.pgn
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
/usr/bin/python3 -c 'import distributed' 2> /dev/null || { echo "python3-distributed is not installed (make deps)"; exit 1; }
[ -f "$games" ] || "$(dirname "$program")/generate_games" 1000000 "$games" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work

# Runs the command, prints "SECONDS PEAK_MB" of it and its descendants.
measure() {
  /usr/bin/python3 - "$@" << 'EOF'
import os, subprocess, sys, time

def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found

def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

began = time.monotonic()
run = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=open(os.devnull, "w"),
                       stdin=subprocess.DEVNULL)
peak = 0
while run.poll() is None:
    peak = max(peak, sum(resident_kb(pid) for pid in descendants(run.pid)))
    time.sleep(0.1)
if run.returncode != 0:
    sys.exit(f"{sys.argv[1:]} ended with {run.returncode}")
print(f"{time.monotonic() - began:.2f} {peak // 1024}")
EOF
}

echo "games: $games ($(stat -L -c %s "$games") bytes), 24 plies, minimum 5; best of $runs runs, each"
for run in $(seq "$runs"); do
  one=$(measure /usr/bin/time -f %M -o "$work/kernel" "$program" --large --plies 24 --min-games 5 \
          --save-tree "$work/one.tree" "$games") || exit 1
  kernel=$(tail -1 "$work/kernel")
  cluster=$(measure /usr/bin/python3 "$root/tools/cluster-build" --program "$program" --workers 4 --parts 8 \
              --plies 24 --min-games 5 --out "$work/cluster.tree" "$games") || exit 1
  printf 'run %d: one run %s s, %s MB (kernel peak %d MB); cluster %s s, %s MB\n' "$run" ${one% *} ${one#* } \
    $((kernel / 1024)) ${cluster% *} ${cluster#* }
  echo "$one $cluster" >> "$work/figures"
done
"$program" --tree "$work/one.tree" --export-tsv "$work/one.tsv" < /dev/null > /dev/null 2>&1
"$program" --tree "$work/cluster.tree" --export-tsv "$work/cluster.tsv" < /dev/null > /dev/null 2>&1
cmp -s "$work/one.tsv" "$work/cluster.tsv" && same="the same table" || same="TABLES DIFFER"
awk -v same="$same" '
  NR == 1 || $1 < t1 { t1 = $1 } NR == 1 || $2 < m1 { m1 = $2 }
  NR == 1 || $3 < t2 { t2 = $3 } NR == 1 || $4 < m2 { m2 = $4 }
  END { printf "one --large run: %.2f s, peak %d MB\n", t1, m1
        printf "cluster-build --workers 4, 8 parts: %.2f s, peak %d MB (%s)\n", t2, m2, same }' "$work/figures"
