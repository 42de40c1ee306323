#!/usr/bin/env bash
# One poll of the connection blocker against `ss -tn` over the same sockets,
# in one hyperfine run:
#   bench/firewall/poll_vs_ss.sh BENCH_FIREWALL_POLL [CONNECTIONS] [ENTRIES]
# Opens CONNECTIONS loopback connections (each is two sockets in the table),
# writes a Spyware list of ENTRIES addresses that match none of them, and
# prints hyperfine's table and the ratio of the means.
set -euo pipefail

poller=$(realpath "$1")
connections=${2:-10000}
entries=${3:-30000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/brindle-firewall-bench-XXXXXX)
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

awk -v n="$entries" 'BEGIN { for (i = 0; i < n; i++) printf "10.%d.%d.%d\r\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' \
  > "$work/Blacklistspyware.txt"

# The connections are spread over holders of 5,000 each, so that no process
# needs more than about 10,000 descriptors.
per_holder=5000
left=$connections
index=0
while [ "$left" -gt 0 ]; do
  n=$(( left < per_holder ? left : per_holder ))
  python3 "$here/hold_connections.py" "$n" "127.0.0.$((44 + index))" > "$work/ready$index" &
  holders+=($!)
  left=$(( left - n ))
  index=$(( index + 1 ))
done
for i in $(seq 0 $(( index - 1 ))); do
  until grep -q ready "$work/ready$i" 2>/dev/null; do
    kill -0 "${holders[$i]}" 2>/dev/null || { echo "a connection holder failed" >&2; exit 1; }
    sleep 0.5
  done
done

listed=$("$poller" "$work" 2>/dev/null)
echo "connections listed by one poll: $listed"
for _ in 1 2 3; do "$poller" "$work" --breakdown > /dev/null; done

hyperfine --warmup 3 --min-runs 20 -N --export-json "$work/result.json" \
  --command-name "brindle poll" "$poller $work" \
  --command-name "ss -tn" "ss -tn"

python3 - "$work/result.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
poll, ss = results["brindle poll"]["mean"], results["ss -tn"]["mean"]
print(f"brindle poll {poll * 1000:.1f} ms, ss -tn {ss * 1000:.1f} ms: ratio {poll / ss:.2f} x ss")
PY
