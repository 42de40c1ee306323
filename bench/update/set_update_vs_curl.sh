#!/usr/bin/env bash
# A signed-set update that changes one hash list of 100,000 lines in a set of
# ten files (three databases, ServerIP.txt, six lists), against `curl` of that
# list alone from the same python http.server on 127.0.0.1, in one run.
# Prints how many files the update downloaded and the ratio of the times.
#   set_update_vs_curl.sh BENCH_SET_UPDATE BRINDLE_DEFS [ROUNDS]
set -euo pipefail
update="$1"
defs="$2"
rounds="${3:-5}"
work="$(mktemp -d "${BRINDLE_BENCH_DIR:-/var/tmp}/brindle-bench-update-XXXXXX")"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid"; rm -rf "$work"' EXIT
site="$work/site/brindle"
program="$work/program"
mkdir -p "$site/signatures" "$program"
password=benchpass

minisign -G -W -p "$work/key.pub" -s "$work/key.sec" > /dev/null
cp "$work/key.pub" "$program/UpdateKey.txt"
printf 'VirusList,NameOfItem,TypeofFile,Severity,Description\r\nbench.exe,Bench,Worm,High,row\r\n' \
  > "$work/rows.csv"
for db in DatabaseMain12.mdb RegBase.mdb badname.mdb; do
  "$defs" create "$site/$db" --password "$password" --table Table1 --csv "$work/rows.csv"
done
printf '"%s"\r\n' chat.example.org > "$site/ServerIP.txt"

hash_list() { # ROUND COUNT: .hsb lines, different in each round
  python3 - "$1" "$2" <<'PY'
import hashlib, sys
r, count = sys.argv[1], int(sys.argv[2])
out = sys.stdout
for i in range(count):
    out.write("%s:%d:Bench.%s.%d\n" % (hashlib.sha256(("%s-%d" % (r, i)).encode()).hexdigest(), 1000 + i, r, i))
PY
}
for i in 1 2 3 4 5; do hash_list "small$i" 100 > "$site/signatures/list$i.hsb"; done
hash_list 0 100000 > "$site/signatures/big.hsb"

port_file="$work/port"
python3 -c '
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
' "$work/site" "$port_file" &
server_pid=$!
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(cat "$port_file")/brindle"

"$defs" publish "$site" --secret-key "$work/key.sec" > /dev/null
"$update" "$program" "$base" "$password" > /dev/null # the first set, every file

seconds() { # COMMAND...: the seconds it took
  local start end
  start=$(date +%s.%N)
  "$@" > "$work/out"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
curl_total=0
update_total=0
inside_total=0
for ((round = 1; round <= rounds; round++)); do
  hash_list "$round" 100000 > "$site/signatures/big.hsb"
  "$defs" publish "$site" --secret-key "$work/key.sec" > /dev/null
  t0=$(seconds curl -sf -o "$work/curl.hsb" "$base/signatures/big.hsb")
  curl_total=$(awk -v a="$curl_total" -v b="$t0" 'BEGIN { print a + b }')
  t=$(seconds "$update" "$program" "$base" "$password")
  update_total=$(awk -v a="$update_total" -v b="$t" 'BEGIN { print a + b }')
  downloaded=$(cat "$work/out")
  inside=$(sed -n 's/.* in \([0-9]*\) ms$/\1/p' "$work/out")
  inside_total=$(awk -v a="$inside_total" -v b="$inside" 'BEGIN { print a + b / 1000 }')
  echo "round $round: curl $(printf %.3f "$t0") s; $downloaded"
  cmp -s "$program/signatures/big.hsb" "$site/signatures/big.hsb"
done
printf 'set of %d files, one list of 100,000 lines (%d bytes) changed, %d rounds: %s\n' \
  "$(($(wc -l < "$site/SetManifest.txt") - 3))" "$(stat -c %s "$site/signatures/big.hsb")" \
  "$rounds" "$downloaded"
# The whole process of each (ours starts Qt and its network stack, which the
# running program has already done), and the update alone as the program makes it.
printf 'curl of the list %.3f s, signed-set update process %.3f s, ratio %.2f\n' \
  "$curl_total" "$update_total" "$(awk -v a="$update_total" -v b="$curl_total" 'BEGIN { print a / b }')"
printf 'the update inside the program %.3f s, ratio %.2f to curl (target at most 1.5)\n' \
  "$inside_total" "$(awk -v a="$inside_total" -v b="$curl_total" 'BEGIN { print a / b }')"
