#!/usr/bin/env bash
# The bash completions of the four tools, as bash runs them: each file is
# sourced, the function that `complete` registered for the command is called
# with the words of a command line, and what it offers is compared.
#   completions_test.sh COMPLETIONS_DIR
set -euo pipefail
completions="$1"
for tool in brindle brindle-scan brindle-defs brindle-quarantine brindle-chatd; do
  # shellcheck source=/dev/null
  source "$completions/$tool"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program folder" "$work/pictures"
touch "$work/plain.txt" "$work/defs.csv" "$work/DatabaseMain12.mdb" "$work/DatabaseMain12.mdb.minisig"

failures=0
# expect "WORDS OF THE LINE" "OFFERED ..." : the last word is the one completed.
expect() {
  local line="$1" expected="$2"
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$line" COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function="$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')"
  # Outside a completion bash refuses compopt (it only marks the words as
  # file names); what the function offers is the same.
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" \
    "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null || true
  local offered
  offered="$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')"
  if [ "$offered" != "$expected" ]; then
    echo "FAIL: '$line' offered '$offered', expected '$expected'"
    failures=$((failures + 1))
  fi
}

expect "brindle --v" "--version"
expect "brindle " "--help --scan --version"
expect "brindle --s" "--scan"
# After --scan, files and folders, even one named like an option.
expect "brindle --scan $work/p" "$work/pictures $work/plain.txt $work/program folder"
expect "brindle --scan $work/plain.txt $work/pi" "$work/pictures"
expect "brindle-scan --h" "--help --history"
expect "brindle-scan --j" "--json"
expect "brindle-scan --wi" "--window-procedure --with-path"
expect "brindle-scan --win" "--window-procedure"
expect "brindle-scan --q" "--quarantine --quiet"
expect "brindle-scan --qui" "--quiet"
expect "brindle-scan --qua" "--quarantine"
expect "brindle-scan --v" "--version"
expect "brindle-scan --program-folder $work/prog" "$work/program folder"
expect "brindle-scan --program-folder = $work/prog" "$work/program folder"
# Locations are files and folders.
expect "brindle-scan --json $work/p" "$work/pictures $work/plain.txt $work/program folder"
expect "brindle-defs " "--help create dump hash import-sha256 verify"
expect "brindle-defs h" "hash"
expect "brindle-defs hash $work/plain.txt $work/pl" "$work/plain.txt"
expect "brindle-defs d" "dump"
expect "brindle-defs dump $work/D" "$work/DatabaseMain12.mdb"
expect "brindle-defs create $work/DatabaseMain12.mdb --ta" "--table"
expect "brindle-defs create $work/DatabaseMain12.mdb --table T" "Table1"
expect "brindle-defs create $work/DatabaseMain12.mdb --table Table1 --csv $work/d" "$work/defs.csv"
expect "brindle-defs dump $work/DatabaseMain12.mdb --" "--password --password-file --table"
expect "brindle-defs verify $work/DatabaseMain12.mdb --k" "--key-file"
expect "brindle-defs verify $work/DatabaseMain12.mdb --signature $work/D" \
  "$work/DatabaseMain12.mdb.minisig"
expect "brindle-quarantine " "delete empty list restore"
expect "brindle-quarantine r" "restore"
expect "brindle-quarantine --program-folder $work/prog" "$work/program folder"
expect "brindle-quarantine list --" "--help --json --program-folder"
expect "brindle-quarantine restore ID --t" "--to"
expect "brindle-quarantine restore ID --to $work/pl" "$work/plain.txt"
expect "brindle-chatd --m" "--max-clients"
expect "brindle-chatd --listen 127" "127.0.0.1"
expect "brindle-chatd --port " ""

if [ "$failures" -ne 0 ]; then
  echo "$failures completion(s) wrong"
  exit 1
fi
echo "the completions of the four tools offer what each command line takes"
