#!/usr/bin/env bash
# One poll of the connection blocker against `ss -tn` over the same sockets,
# in one hyperfine run:
#   bench/firewall/poll_vs_ss.sh BENCH_FIREWALL_POLL [CONNECTIONS] [ENTRIES]
# Opens CONNECTIONS loopback connections, half over IPv4 and half over IPv6
# (each is two sockets in the table), writes a Spyware list of ENTRIES
# entries that hold none of them (half single addresses, half ranges; IPv4
# and IPv6 alike), and prints hyperfine's table and the ratio of the means.
# As root it runs in a network namespace of its own, so that neither side
# lists the machine's other connections and the poll, which may end
# connections as root, cannot touch them.
set -euo pipefail

if [ "$(id -u)" = 0 ] && [ -z "${BRINDLE_BENCH_OWN_NETWORK:-}" ] && unshare --net true 2>/dev/null; then
  exec unshare --net env BRINDLE_BENCH_OWN_NETWORK=1 bash "$0" "$@"
fi
if [ -n "${BRINDLE_BENCH_OWN_NETWORK:-}" ]; then
  ip link set lo up
  echo "in a network namespace of its own"
fi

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

# A quarter each: IPv4 addresses in 10/8, IPv4 ranges of /16 to /30 in 11/8,
# IPv6 addresses and IPv6 ranges of /32 to /64 in 2001:db8::/32. None holds
# 127/8, ::1 or ::ffff:127.0.0.0/104.
awk -v n="$entries" 'BEGIN {
  for (i = 0; i < n; i++) {
    q = int(i / 4)
    if (i % 4 == 0) printf "10.%d.%d.%d\r\n", int(q / 65536) % 256, int(q / 256) % 256, q % 256
    else if (i % 4 == 1) printf "11.%d.%d.0/%d\r\n", int(q / 256) % 256, q % 256, 16 + q % 15
    else if (i % 4 == 2) printf "2001:db8:%x::%x\r\n", int(q / 65536), q % 65536
    else printf "2001:db8:%x:%x::/%d\r\n", 1 + int(q / 65536), q % 65536, 32 + q % 33
  }
}' > "$work/Blacklistspyware.txt"

# The connections are spread over holders of 5,000 each, so that no process
# needs more than about 10,000 descriptors: the IPv4 ones each on an address
# of its own, the IPv6 ones on ::1.
per_holder=5000
start_holders() { # COUNT ADDRESS-OF-INDEX
  local left=$1 n
  while [ "$left" -gt 0 ]; do
    n=$(( left < per_holder ? left : per_holder ))
    python3 "$here/hold_connections.py" "$n" "$($2 ${#holders[@]})" > "$work/ready${#holders[@]}" &
    holders+=($!)
    left=$(( left - n ))
  done
}
ipv4_address() { echo "127.0.0.$((44 + $1))"; }
ipv6_address() { echo "::1"; }
start_holders $(( connections - connections / 2 )) ipv4_address
start_holders $(( connections / 2 )) ipv6_address
for i in "${!holders[@]}"; do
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
