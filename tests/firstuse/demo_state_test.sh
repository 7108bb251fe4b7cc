#!/bin/bash
# The demo of scripts/run belongs to its checkout: with demos running from two
# checkouts, "scripts/run --user bob" joins its own checkout's server, also
# after the other demo ended. The client is a stand-in that stays (the first
# user's) or ends at once (a joining user's); the demo server is real.
# Then, in a third checkout: the server outlives the first user's client
# while a joined user's client runs (the users may quit in any order), a
# demo started again keeps the checkout's certificate that the clients were
# told to trust, and the demo users' downloads stay in their demo homes.
# Usage: demo_state_test.sh SOURCE_DIR DEMO_PROFILE_PROGRAM
set -euo pipefail
src=$1
profile=$2
work=$(mktemp -d /tmp/talvix-demo-state-XXXXXX)
# Mode 0700, as root's home or a mktemp -d checkout: as root the demo server
# runs as the prosody user, which cannot enter the checkouts.
chmod 0700 "$work"
pids=()
cleanup() {
  for state in "$work"/*.state; do
    [ -f "$state" ] && [ -f "$(cat "$state")/client.pid" ] && kill "$(cat "$(cat "$state")/client.pid")" 2>/dev/null || true
  done
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]+"${pids[@]}"}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.out; do echo "--- $f" >&2; cat "$f" >&2; done; exit 1; }

# A build with the real demo profile program and a stand-in client.
mkdir -p "$work/build/bin" "$work/build/tools"
ln -s "$profile" "$work/build/tools/talvix-demo-profile"
cat > "$work/build/bin/talvix" <<'EOF'
#!/bin/bash
[ -n "${DEMO_CLIENT_STAYS:-}" ] && exec sleep 600
if [ -n "${DEMO_CLIENT_RESTARTS:-}" ]; then
  # As Change user does: the next client starts through a program of its
  # own (no child of the run script) and this one ends.
  setsid sleep 600 </dev/null >/dev/null 2>&1 &
  echo $! > "$DEMO_CLIENT_RESTARTS"
fi
exit 0
EOF
chmod +x "$work/build/bin/talvix"
for checkout in a b c; do
  mkdir -p "$work/$checkout/scripts"
  cp "$src/scripts/run" "$work/$checkout/scripts/run"
  ln -s "$src/server" "$work/$checkout/server"
done
export TALVIX_RUN_NO_SETUP=1 TALVIX_RUN_NO_BUILD=1 TALVIX_BUILD_DIR=$work/build

# Waits up to 60 s for `pattern` in file `out`; prints the first matching line.
wait_for_line() {
  local out=$1 pattern=$2
  for _ in $(seq 1 600); do
    grep -m1 -E "$pattern" "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Starts the demo of checkout $1 with its first client staying.
start_demo() {
  local checkout=$1
  DEMO_CLIENT_STAYS=1 TALVIX_RUN_STATE=$work/$checkout.state "$work/$checkout/scripts/run" >"$work/$checkout.out" 2>&1 &
  pids+=($!)
}
# The port of the demo server of checkout $1, once its first client runs (its state is written by then).
demo_port() {
  local line
  # A demo that joins another (not its own) never starts a server.
  line=$(wait_for_line "$work/$1.out" '^run: (demo server on 127.0.0.1:[0-9]+|joining)') || return 1
  [[ $line == "run: demo server on"* ]] || return 1
  for _ in $(seq 1 600); do
    [ -s "$work/$1.state" ] && [ -s "$(cat "$work/$1.state")/client.pid" ] && break
    sleep 0.1
  done
  sed -E 's/.*127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line"
}
# Ends the demo of checkout $1 as its user would: its first client quits.
end_demo() {
  local checkout=$1 pid=$2 dir
  dir=$(cat "$work/$checkout.state")
  kill "$(cat "$dir/client.pid")"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null || fail "the demo of $checkout did not end with its client"
}
# Runs a second user in checkout $1 and checks that it joined the server on port $2.
join_checks() {
  local checkout=$1 port=$2 out
  out=$(timeout 60 "$work/$checkout/scripts/run" --user bob 2>&1) || fail "the second user in $checkout: $out"
  case "$out" in
    *"joining the demo server on 127.0.0.1:$port as bob"*) ;;
    *) fail "the second user in $checkout did not join its server on port $port: $out" ;;
  esac
}

start_demo a
pid_a=$!
port_a=$(demo_port a) && [ -n "$port_a" ] || fail "the demo of a did not start"
start_demo b
pid_b=$!
port_b=$(demo_port b) && [ -n "$port_b" ] || fail "the demo of b did not start"
[ "$port_a" != "$port_b" ] || fail "both demos on port $port_a"

join_checks a "$port_a"
join_checks b "$port_b"
end_demo b "$pid_b"
join_checks a "$port_a"
end_demo a "$pid_a"
echo "demos of two checkouts kept apart (ports $port_a and $port_b)"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The value of `key` in the settings written under the demo home $1.
setting() { grep -rhoE "^$2=.*" "$1" 2>/dev/null | head -1 | cut -d= -f2-; }
start_demo c
pid_c=$!
port_c=$(demo_port c) && [ -n "$port_c" ] || fail "the demo of c did not start"
dir_c=$(cat "$work/c.state")
cp "$dir_c/data/cert.pem" "$work/first-cert.pem"
DEMO_CLIENT_STAYS=1 "$work/c/scripts/run" --user bob >"$work/c-bob.out" 2>&1 &
bob=$!
pids+=("$bob")
wait_for_line "$work/c-bob.out" "^run: joining the demo server on 127.0.0.1:$port_c as bob" >/dev/null ||
  fail "bob did not join the demo of c"
# The stand-in has replaced the run script once bob's file names its number.
for _ in $(seq 1 300); do [ -e "$dir_c/joined/$bob" ] && break; sleep 0.1; done
[ -e "$dir_c/joined/$bob" ] || fail "bob's client is not known to the demo of c"
kill "$(cat "$dir_c/client.pid")"
wait_for_line "$work/c.out" "^run: alice's client has quit" >/dev/null ||
  fail "the demo of c did not wait for bob's client"
kill -0 "$pid_c" 2>/dev/null && listening "$port_c" || fail "the demo server of c ended before bob's client"
kill "$bob"
for _ in $(seq 1 300); do kill -0 "$pid_c" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid_c" 2>/dev/null || fail "the demo of c did not end with the last client"

ca=$(setting "$work/c/.demo-home/bob" CAFile)
[ -n "$ca" ] && cmp -s "$ca" "$work/first-cert.pem" ||
  fail "bob's client trusts '$ca', not the server's certificate, once the demo ended"
start_demo c
pid_c=$!
demo_port c >/dev/null || fail "the demo of c did not start again"
cmp -s "$(cat "$work/c.state")/data/cert.pem" "$work/first-cert.pem" ||
  fail "the demo started again with a new certificate"
end_demo c "$pid_c"
for user in alice bob; do
  downloads=$(setting "$work/c/.demo-home/$user" DownloadPath)
  [ "$downloads" = "$work/c/.demo-home/$user/Downloads" ] && [ -d "$downloads" ] ||
    fail "$user's downloads go to '$downloads'"
done
echo "the demo server stays for the last user, keeps its certificate, keeps downloads in the demo homes"

# Change user: alice's client starts the next one and ends. The demo server
# stays for the new client; a second run for alice starts neither a server
# nor a second client and says so; the demo ends with the new client.
DEMO_CLIENT_RESTARTS=$work/restarted.pid TALVIX_RUN_STATE=$work/e.state "$work/c/scripts/run" >"$work/e.out" 2>&1 &
pid_e=$!
pids+=("$pid_e")
port_e=$(demo_port e) && [ -n "$port_e" ] || fail "the demo of c did not start for the change of user"
wait_for_line "$work/e.out" "^run: alice's client has quit" >/dev/null || fail "the demo did not see alice's client end"
restarted=$(cat "$work/restarted.pid")
pids+=("$restarted")
kill -0 "$pid_e" 2>/dev/null && listening "$port_e" || fail "the demo server ended with the client that started it"
out=$(timeout 60 "$work/c/scripts/run" 2>&1) || fail "alice's second run: $out"
[[ $out == *"alice's client of this demo already runs (process $restarted)"* ]] ||
  fail "a second run for alice did not say that her client runs: $out"
[[ $out != *"demo server on"* && $out != *"joining"* ]] || fail "a second run for alice started or joined: $out"
listening "$port_e" || fail "the second run for alice stopped the demo server"
kill "$restarted"
for _ in $(seq 1 300); do kill -0 "$pid_e" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid_e" 2>/dev/null || fail "the demo did not end with the restarted client"
echo "the demo server outlives the client that started it; a second run of a user starts nothing more"

# A third demo account is one more user in the checkout's fixture: its demo
# registers it, it joins by name, and a name the fixture lacks is refused.
mkdir -p "$work/d/scripts" "$work/d/server"
cp "$src/scripts/run" "$work/d/scripts/run"
cp -R "$src/server/." "$work/d/server/"
python3 - "$work/d/server/demo-fixture.json" <<'PY'
import json, sys
path = sys.argv[1]
fixture = json.load(open(path))
fixture["users"]["carol@localhost"] = {"name": "Carol", "title": "Support", "depart": "d2", "order": "3"}
json.dump(fixture, open(path, "w"), indent=2)
PY
start_demo d
pid_d=$!
port_d=$(demo_port d) && [ -n "$port_d" ] || fail "the demo of d did not start"
grep -q "^run: demo server on 127.0.0.1:$port_d (accounts alice bob carol)" "$work/d.out" ||
  fail "the demo of d does not serve carol: $(head -5 "$work/d.out")"
[ -f "$(cat "$work/d.state")/data/localhost/accounts/carol.dat" ] || fail "the demo of d did not register carol"
out=$(timeout 60 "$work/d/scripts/run" --user carol 2>&1) || fail "carol in d: $out"
[[ $out == *"joining the demo server on 127.0.0.1:$port_d as carol"* ]] || fail "carol did not join the demo of d: $out"
status=0
out=$(timeout 60 "$work/d/scripts/run" --user zed 2>&1) || status=$?
[ "$status" = 2 ] && [[ $out == *"the demo accounts are alice bob carol"* ]] || fail "an unknown demo user was not refused: $out"
end_demo d "$pid_d"
echo "a third demo account joins from the fixture; unknown names are refused"
