# The DOS tools' tests: one DOSBox run per test script, headless, on a
# directory laid out by the script; the host checks what it left.
#
#   source lib.sh SOURCE_DIR BUILD_DIR
#   dos_setup                 # $work/BIN holds the tools (built by scripts/build-dos
#                             # into BUILD_DIR/dos/tools), $d is C:\D; a course
#                             # in $orig: ABBEY.FWY, ABBEY.HOF
#   rc NAME PROGRAM ARGS...   # queue a run of a tool (C:\D is current)
#   dos_run                   # runs the batch in DOSBox (new_batch for another)
#   expect_rc NAME CODE; expect_out NAME TEXT; check COND MESSAGE
# No pipefail: a check that pipes into "grep -q" must not fail when grep
# stops reading early and the writer gets SIGPIPE.
set -u
src=$1
build=$(cd "$2" && pwd)
tools=$build/dos/tools
failures=0

dos_setup() {
  work=$(mktemp -d "$build/dos-test.XXXXXX")
  trap 'if [ $failures -eq 0 ]; then rm -rf "$work"; else echo "kept: $work"; fi' EXIT
  mkdir -p "$work/BIN" "$work/D" "$work/R"
  cp "$tools"/*.COM "$tools"/test/*.COM "$work/BIN/" && { cp "$tools"/*.EXE "$work/BIN/" 2>/dev/null; true; }
  d=$work/D
  orig=$work/orig  # the files as they were made, to compare with
  mkdir -p "$orig"
  awk -v seed=7 -v holes=9 -v title="Abbey Fields" -f "$src/tools/golf/make-course.awk" > "$orig/ABBEY.FWY"
  printf 'HOF 1\r\n68 1994-05-02 Arnold\r\n' > "$orig/ABBEY.HOF"
  new_batch
}

# The archive tests' files beside the course: a newer hall, a stray hall
# of another course, the course dated in 1994.
zip_fixtures() {
  printf 'HOF 1\r\n66 2026-12-24 Player\r\n68 1994-05-02 Arnold\r\n' > "$orig/NEW.HOF"
  echo "a stray" > "$orig/BIRCH.HOF"
  touch -d '1994-05-02 10:20:30' "$orig/ABBEY.FWY"
}
# pyzip ARCHIVE 'NAME=FILE[:deflate]'...: an archive as Python writes it.
pyzip() {
  python3 - "$@" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for spec in sys.argv[2:]:
        name, _, rest = spec.partition('=')
        path, _, how = rest.partition(':')
        info = zipfile.ZipInfo(name, (1999, 9, 9, 9, 9, 10))
        info.compress_type = zipfile.ZIP_DEFLATED if how == 'deflate' else zipfile.ZIP_STORED
        z.writestr(info, open(path, 'rb').read())
PY
}

# Starts the batch anew, for another DOSBox run after one.
new_batch() {
  batch=$work/D/T.BAT
  printf '@ECHO OFF\r\nSET PATH=C:\\BIN\r\nSET COMSPEC=C:\\BIN\\COMMAND.COM\r\n' > "$batch"
}

# A line of the batch, run in C:\D.
run() { printf '%s\r\n' "$1" >> "$batch"; }

# Makes the folder D/NAME (on the host) and goes there in the batch:
# one folder a case.
case_dir() {
  mkdir -p "$work/D/$1"
  run "CD \\D\\$1"
}

# RC NAME PROGRAM TAIL: PROGRAM is looked up in C:\BIN unless it has a path;
# its output and exit code go to C:\R\NAME.OUT and NAME.RC.
rc() {
  local name=$1 program=$2
  [ ${#name} -le 8 ] || { echo "rc: $name: a DOS name has at most 8 characters" >&2; exit 2; }
  shift 2
  [[ $program == *\\* ]] || program='C:\BIN\'$program
  run "C:\\BIN\\RC.COM C:\\R\\$name $program${*:+ $*}"
}

dos_run() {
  printf 'EXIT\r\n' >> "$batch"
  cat > "$work/dosbox.conf" <<'CONF'
[sdl]
output=surface
[dosbox]
memsize=4
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=false
ems=false
umb=false
CONF
  # unprivileged=1: as root, DOSBox runs as nobody, so that a file without
  # write permission is as read-only inside as it is for a user (DOSBox
  # keeps no read-only attribute of its own).
  local as=()
  if [ -n "${unprivileged:-}" ] && [ "$(id -u)" = 0 ]; then
    chown -R 65534:65534 "$work"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  SDL_VIDEODRIVER=dummy HOME=$work timeout 60 "${as[@]}" dosbox -conf "$work/dosbox.conf" \
    -c "mount c \"$work\"" -c "c:" -c "cd \\D" -c "T.BAT" -c exit >"$work/dosbox.log" 2>&1
  local status=$?
  [ ${#as[@]} -eq 0 ] || chown -R 0:0 "$work"
  if [ $status -ne 0 ]; then
    echo "FAIL: DOSBox ended with $status"
    failures=$((failures + 1))
  fi
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

check() {  # CONDITION-COMMAND... -- message
  local message=${*: -1}
  if ! eval "${@:1:$#-1}"; then fail "$message"; fi
}

# What a run wrote (DOS keeps its names in upper case).
output() { tr -d '\r' 2>/dev/null < "$work/R/${1^^}.OUT"; }

expect_rc() {
  local got
  got=$(tr -d '\r\n' 2>/dev/null < "$work/R/${1^^}.RC" || echo missing)
  [ "$got" = "$2" ] || fail "$1: exit code $got, expected $2 (output: $(output "$1"))"
}

expect_out() {
  output "$1" | grep -F -- "$2" >/dev/null || fail "$1: output lacks \"$2\": $(output "$1")"
}

finish() {
  if [ $failures -eq 0 ]; then echo "all passed"; exit 0; fi
  echo "$failures failure(s)"
  exit 1
}
