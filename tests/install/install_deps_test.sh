#!/bin/bash
# scripts/install-deps against a stand-in system: dpkg-query, id, sudo and apt-get are small
# scripts on an otherwise empty PATH, so each case decides what is installed, who runs the
# script and whether apt-get succeeds, and every apt-get and sudo call is recorded.
#   install_deps_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fake=$work/bin
mkdir "$fake"

# Every package counts as installed except those named in $FAKE_MISSING.
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/bash
for name in "$@"; do
  case "$name" in -*) continue ;; esac
  if [[ " $FAKE_MISSING " == *" $name "* ]]; then
    echo "dpkg-query: no packages found matching $name" >&2
  else
    echo "$name ii"
  fi
done
[ -z "$FAKE_MISSING" ]
EOF
cat >"$fake/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
cat >"$fake/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$FAKE_LOG"
exit "$FAKE_APT_STATUS"
EOF
cat >"$fake/sudo" <<'EOF'
#!/bin/bash
echo "sudo" >>"$FAKE_LOG"
exec "$@"
EOF
cat >"$fake/env" <<'EOF'
#!/bin/bash
while [[ "$1" == *=* ]]; do export "$1"; shift; done
exec "$@"
EOF
chmod +x "$fake"/*

failures=0
# run NAME MISSING UID SUDO(yes|no|denied) APT_STATUS [ARGUMENT]: runs the script; sets status, out, err, log
run() {
  local name=$1 missing=$2 uid=$3 sudo=$4 apt_status=$5
  shift 5
  case_name=$name
  local bin=$work/bin-$name
  mkdir "$bin"
  cp "$fake"/* "$bin"
  case "$sudo" in
    no) rm "$bin/sudo" ;;
    denied) printf '#!/bin/bash\necho "sudo: a password is required" >&2\nexit 1\n' >"$bin/sudo" ;;
  esac
  : >"$work/log"
  FAKE_MISSING=$missing FAKE_UID=$uid FAKE_APT_STATUS=$apt_status FAKE_LOG=$work/log \
    PATH=$bin /bin/bash "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
  log=$(<"$work/log")
}

expect() {  # expect WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s: %s\n  got:      %q\n  expected: %q\n' "$case_name" "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

install_line="apt-get install -y -qq --no-install-recommends libcli11-dev locales-all"

run all-present "" 1000 no 0
expect status "$status" 0
expect "standard output" "$out" ""
expect "standard error" "$err" ""
expect "apt-get calls" "$log" ""

run all-present-check "" 0 yes 0 --check
expect status "$status" 0
expect "standard output" "$out" ""
expect "apt-get calls" "$log" ""

run check-lists-missing "locales-all libcli11-dev" 0 yes 0 --check
expect status "$status" 1
expect "standard output" "$out" $'libcli11-dev\nlocales-all'
expect "apt-get calls" "$log" ""

run root-installs "locales-all libcli11-dev" 0 yes 0
expect status "$status" 0
expect "standard output" "$out" "install-deps: installing libcli11-dev locales-all"
expect "apt-get calls" "$log" \
  "apt-get update -qq [DEBIAN_FRONTEND=noninteractive]"$'\n'"$install_line [DEBIAN_FRONTEND=noninteractive]"

run user-uses-sudo "locales-all libcli11-dev" 1000 yes 0
expect status "$status" 0
expect "apt-get calls" "$log" \
  $'sudo\n'"apt-get update -qq [DEBIAN_FRONTEND=noninteractive]"$'\nsudo\n'"$install_line [DEBIAN_FRONTEND=noninteractive]"

run user-without-sudo "locales-all libcli11-dev" 1000 no 0
expect status "$status" 1
expect "standard error" "$err" \
  $'install-deps: missing Debian packages: libcli11-dev locales-all\n'"install-deps: run as root: apt-get update && $install_line"
expect "apt-get calls" "$log" ""

run sudo-refused "locales-all libcli11-dev" 1000 denied 0
expect status "$status" 1
expect "standard error" "$err" \
  $'sudo: a password is required\n'"install-deps: installing failed; run as root: apt-get update && $install_line"
expect "apt-get calls" "$log" ""

run apt-get-fails "locales-all libcli11-dev" 0 yes 100
expect status "$status" 1
expect "standard error" "$err" "install-deps: installing failed; run as root: apt-get update && $install_line"

run unknown-argument "" 0 yes 0 --install
expect status "$status" 2
expect "apt-get calls" "$log" ""

[ "$failures" -eq 0 ] && echo "install-deps: every case passed"
exit $((failures > 0))
