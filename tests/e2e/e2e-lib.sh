# Shared by the end-to-end scenarios, the screenshot script and the demo: a Wine prefix of the
# scenario group (copied from a template prefix of the build) and a virtual display of its own,
# the simulated IDEs, the medium, the window driver with a screenshot of every step, and the
# checks. Sourced by the scenario
# scripts, which call e2e_begin GROUP first and e2e_end last; the screenshot script and the demo
# set out, WINEPREFIX and HOME themselves.
#
# Screenshots, page and registry dumps land in BUILD_DIR/e2e/GROUP/; the prefix is deleted when
# the group passed and kept for a look when it failed.

set -u
e2e_root=${e2e_root:-$(cd "$(dirname "$0")/../.." && pwd)}
bin="$build/bin"
driver="$bin/WindowDriver.exe"
step=0
program=""
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The 64-bit loader, for the 64-bit tools of the prefix (plain "wine" starts 32-bit ones).
wine64=/usr/lib/wine/wine64

log() { printf '%s\n' "$*" >>"$out/run.log"; }
say() { printf '%s\n' "$*"; log "$*"; }
# Failures are counted in a file: checks also run inside $(...) subshells.
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  log "FAIL: $*"
  echo "$*" >>"$out/failures"
}

# A fresh copy of the build's template prefix: made once with wineboot (about 7 s), copied in 1 s.
make_prefix() {
  template="$build/e2e/template"
  (
    flock 9
    # The mark names the recipe below; a template of another recipe is made again.
    if [ ! -f "$template/.e2e-template-2" ]; then
      rm -rf "$template"
      WINEPREFIX="$template" wineboot -i >"$build/e2e/template.log" 2>&1 </dev/null
      # Without a window manager Wine waits for one on every DestroyWindow; unmanaged windows do not.
      WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        >>"$build/e2e/template.log" 2>&1 </dev/null
      # 64-bit Windows always has the list of the 32-bit view; a fresh Wine prefix lacks it.
      # Written by the 64-bit reg.exe: to a 32-bit one, Wow6432Node is no path of its view.
      WINEPREFIX="$template" "$wine64" reg add 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /f \
        >>"$build/e2e/template.log" 2>&1 </dev/null
      WINEPREFIX="$template" wineserver -w
      touch "$template/.e2e-template-2"
    fi
  ) 9>"$build/e2e/template.lock"
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
  # A new prefix links the user's Documents, Desktop and the like to the home of whoever made it:
  # scenarios run side by side, so each gets folders of its own instead of one shared home.
  for folder in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then
      rm -f "$folder"
      mkdir -p "$folder"
    fi
  done
}

e2e_begin() { # GROUP [headless]
  group=$1
  out="$build/e2e/$group"
  rm -rf "$out"
  mkdir -p "$out/home"
  : >"$out/run.log"
  export WINEPREFIX="$out/prefix"
  # The recycle bin of the programs is Wine's XDG trash below this HOME.
  export HOME="$out/home"
  trap e2e_cleanup EXIT
  # A signal ends the script through its exit trap, so that nothing it started outlives it.
  trap 'exit 1' HUP INT TERM
  if [ "${2:-}" = headless ]; then
    # As deployment tools start the program: no display at all.
    unset DISPLAY
  else
    start_display || exit 1
  fi
  make_prefix
  wineserver -p5 >>"$out/run.log" 2>&1 </dev/null
  # The first program starts Wine's service processes; they must not hold a pipe of ours.
  wine cmd /c exit >>"$out/run.log" 2>&1 </dev/null
  drive_c="$WINEPREFIX/drive_c"
  say "== $group: prefix $WINEPREFIX, display ${DISPLAY:-none}"
}

# A virtual display of the scenario's own: scenarios run side by side, and no window of another
# lies over the windows driven and photographed. Xvfb takes the first free number itself (its
# lock files keep two servers from taking the same) and writes it when it accepts clients.
e2e_xvfb=""
start_display() {
  : >"$out/xvfb.display"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$out/xvfb.display" >"$out/xvfb.log" 2>&1 </dev/null &
  e2e_xvfb=$!
  i=0
  while [ $i -lt 100 ] && [ ! -s "$out/xvfb.display" ] && kill -0 "$e2e_xvfb" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  number=$(tr -d '\n' <"$out/xvfb.display")
  if [ -z "$number" ]; then
    echo "e2e: the virtual display did not start; see $out/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

e2e_cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then kill "$program" 2>/dev/null; fi
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  if [ -n "$e2e_xvfb" ]; then
    kill "$e2e_xvfb" 2>/dev/null
    wait "$e2e_xvfb" 2>/dev/null
    e2e_xvfb=""
  fi
}

e2e_end() {
  e2e_cleanup
  trap - EXIT
  failures=$(cat "$out/failures" 2>/dev/null | wc -l)
  if [ "$failures" -eq 0 ]; then
    rm -rf "$WINEPREFIX"
    say "== $group: passed; its files are in $out"
    exit 0
  fi
  say "== $group: $failures check(s) failed; prefix kept in $WINEPREFIX"
  exit 1
}

# Runs a Windows program of the build with its output in a file (never a pipe of ours).
winrun() { # PROGRAM ARGS... ; output on stdout
  wine "$@" 2>>"$out/run.log" </dev/null
}
# The same in the background, its output appended to FILE. $! is the program itself: the
# subshell execs wine, so that a kill reaches the program and not a shell around it.
winrun_background() { # FILE PROGRAM ARGS...
  output=$1
  shift
  (exec wine "$@" >>"$output" 2>>"$out/run.log" </dev/null) &
}
drive() { winrun "$driver" "$@"; }

# The screen area of "x y w h" as a PNG file.
capture() { # GEOMETRY FILE
  file=$2
  set -- $1
  if [ $# -eq 4 ]; then
    import -window root -crop "${3}x${4}+${1}+${2}" +repage "$file" 2>>"$out/run.log" || fail "no screenshot $file"
  fi
}
# The same as step-numbered PNG.
shot() { # NAME GEOMETRY
  # The count lives in a file: shots are also taken inside $(...) subshells.
  step=$(($(cat "$out/.step" 2>/dev/null || echo 0) + 1))
  echo "$step" >"$out/.step"
  capture "$2" "$(printf '%s/%02d-%s.png' "$out" "$step" "$1")"
}
shot_window() { # NAME CAPTION
  geometry=$(drive wait "$2" 5000) && shot "$1" "$geometry"
}

# A simulated IDE in the prefix's registry, rooted below C:\Program Files.
simulate_ide() { # Delphi3|Delphi5|Delphi7|BCB6|BDS2006|Delphi2005
  winrun "$bin/SimulatedIde.exe" "$1" 'C:\Program Files' >>"$out/run.log" || fail "simulated IDE $1 not built"
}

# The demo medium in drive C, for LANGUAGE (the settings file's Language value); prints nothing.
make_medium() { # FOLDER-BELOW-C LANGUAGE
  medium="$drive_c/$1"
  "$e2e_root/tools/assemble-medium" "$build" "$medium" >>"$out/run.log" 2>&1
  set_medium_language "$2"
}

# Points the settings files of the medium at another IDE, as its vendor would for each release.
set_medium_language() { # LANGUAGE
  for ini in "$medium/Setup.ini" "$medium/SetupClassic.ini"; do
    sed -i "s/^Language=.*\$/Language=$1\r/" "$ini"
    sed -i "s/^Message3=.*\$/Message3=Restart $1 if it was running during the installation.\r/" "$ini"
  done
}

# The demo medium with each of its package and unit files once per platform (Win32 and Win64),
# marked with its platform; the form file stays beside the platform folders, shared by both.
make_platform_medium() { # FOLDER-BELOW-C LANGUAGE
  make_medium "$1" "$2"
  for platform in Win32 Win64; do
    mkdir -p "$medium/Package/$platform" "$medium/Units/$platform"
    for f in "$medium"/Package/*.bpl "$medium"/Package/*.dcp; do
      { cat "$f"; echo "$platform build"; } >"$medium/Package/$platform/$(basename "$f")"
    done
    for f in "$medium"/Units/*.dcu; do
      { cat "$f"; echo "$platform build"; } >"$medium/Units/$platform/$(basename "$f")"
    done
  done
  rm -f "$medium"/Package/*.bpl "$medium"/Package/*.dcp "$medium"/Units/*.dcu
}

# The title of the setup page from the medium's settings file.
page_title() { # MEDIUM
  c=$(sed -n 's/^Component=\(.*\)\r\{0,1\}$/\1/p' "$1/Setup.ini" | head -n1)
  v=$(sed -n 's/^ComponentVersion=\(.*\)\r\{0,1\}$/\1/p' "$1/Setup.ini" | head -n1)
  printf '%s %s - Setup' "$c" "$v"
}

# Starts a program of the medium from its folder, as Explorer would, in the background.
start_program() { # MEDIUM EXE [ARGS...]
  dir=$1
  shift
  (cd "$dir" && exec wine "$@" >>"$out/run.log" 2>&1 </dev/null) &
  program=$!
}

# Waits for the started program to end; one still running after 30 s is ended and counted.
wait_program() {
  [ -n "$program" ] || return 0
  i=0
  while kill -0 "$program" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 "$program" 2>/dev/null; then
    fail "the program did not end"
    kill "$program" 2>/dev/null
  fi
  wait "$program" 2>/dev/null
  program=""
}

# The button that answers a message box, by its caption. A scenario overrides ANSWER_<kind>.
answer_for() { # CAPTION
  case "$1" in
  Note) echo "${ANSWER_NOTE:-Yes}" ;;
  Setup) echo "${ANSWER_ADDON:-Yes}" ;;
  Confirm) echo "${ANSWER_CONFIRM:-Yes}" ;;
  "Calderix Installer") echo "${ANSWER_PLUGIN:-OK}" ;;
  *) echo OK ;;
  esac
}

# What the run shows next (see the driver's "next"). The driver says "nothing more" only after
# waiting two minutes; one that fails sooner failed on its own account (seen once, between two
# message boxes of the add-on, its cause not kept) and is started once more.
next_in_run() { # CAPTION
  started=$(date +%s)
  if shown=$(drive next "$1" 120000); then
    printf '%s\n' "$shown"
    return 0
  fi
  [ $(($(date +%s) - started)) -lt 60 ] || return 1
  log "the window driver failed at once; started again"
  drive next "$1" 120000
}

# Answers every message box of a run, with a screenshot of each, until the finish page shows
# or the window is gone. Every box goes to dialogs.txt as "caption|text|answer".
# Prints "finish" or "gone".
work_dialogs() { # CAPTION NAME
  n=0
  while [ $n -lt 20 ]; do
    n=$((n + 1))
    if ! what=$(next_in_run "$1"); then
      fail "$2: the run showed nothing more"
      echo none
      return
    fi
    kind=$(printf '%s\n' "$what" | sed -n 1p | tr -d '\r')
    geometry=$(printf '%s\n' "$what" | sed -n 2p | tr -d '\r')
    if [ "$kind" = dialog ]; then
      box=$(printf '%s\n' "$what" | sed -n 3p | tr -d '\r')
      text=$(printf '%s\n' "$what" | sed -n '4,$p' | tr -d '\r' | tr '\n' ' ' | sed 's/ *$//')
      answer=$(answer_for "$box")
      shot "$2-$(printf '%s' "$box" | tr -c 'A-Za-z0-9\n' '-')" "$geometry"
      printf '%s|%s|%s\n' "$box" "$text" "$answer" >>"$out/dialogs.txt"
      log "box \"$box\": $text -> $answer"
      drive answer "$box" "$answer" >>"$out/run.log" || fail "$2: no button $answer in \"$box\""
      # The box must go before the next look, or it would be answered twice.
      drive gone "$box" 5000 || true
      continue
    fi
    if [ "$kind" = finish ]; then shot "$2-finish" "$geometry"; fi
    echo "$kind"
    return
  done
  fail "$2: more message boxes than any run asks"
  echo none
}

# Licence window: take its picture and press BUTTON.
answer_licence() { # BUTTON NAME
  if geometry=$(drive wait "License Agreement" 30000); then
    shot "$2-licence" "$geometry"
    drive click "License Agreement" "$1" >>"$out/run.log" || fail "$2: no \"$1\" in the licence window"
  else
    fail "$2: no licence window"
  fi
}

# Registry and file views through the probe (32-bit view, like the program).
# True when the 64-bit reg.exe finds the key: it sees the 32-bit view below Wow6432Node.
reg64_has() { "$wine64" reg query "$1" >/dev/null 2>&1 </dev/null; }
# A listing of the probe without its end mark. Output without the mark is a probe that Wine did
# not run to its end (seen now and then while both processors were busy): it is run again.
probe() { # reg|files|state ARGS...
  for attempt in 1 2 3; do
    listing=$(winrun "$bin/PrefixProbe.exe" "$@" | tr -d "\r")
    case "$listing" in
    *"#end") printf '%s' "${listing%"#end"}"; return ;;
    esac
    log "probe $1: no end mark (attempt $attempt)"
  done
  fail "probe $1: no complete listing"
}
reg_dump() { probe reg "$1" "$2"; }
files_of() { probe files "$1"; }
# One value of a dump: the data of NAME in the dump's first key section named KEY.
value_of() { # DUMPFILE KEY NAME
  # Through the environment: awk -v would read the backslashes of the key as escapes.
  E2E_KEY="[$2]" E2E_NAME="$3" awk '
    BEGIN { key = ENVIRON["E2E_KEY"]; name = ENVIRON["E2E_NAME"] }
    $0 == key { inside = 1; next }
    /^\[/ { if (inside) exit }
    inside && index($0, name "=") == 1 { print substr($0, length(name) + 2); exit }' "$1"
}

# What a run may change, as NAME.reg and NAME.files in the scenario's folder: the keys of the IDE
# named by $ide, the product's keys, both Add/Remove Programs lists and the IDEs' folders.
snapshot() { # NAME
  reg_dump HKCU "$ide" >"$out/$1.reg"
  reg_dump HKCU 'Software\Calderix' >>"$out/$1.reg"
  reg_dump HKLM 'Software\Microsoft\Windows\CurrentVersion\Uninstall' >>"$out/$1.reg"
  reg_dump HKCU 'Software\Microsoft\Windows\CurrentVersion\Uninstall' >>"$out/$1.reg"
  files_of 'C:\Program Files\Borland' >"$out/$1.files"
}

# A dump without the value that tells a later IDE to read its library paths again: set by an
# installation that changed a path and again by its removal, never deleted.
without_paths_flag() { # DUMPFILE
  awk '/^\[/ { globals = ($0 ~ /\\Globals\]$/) } !(globals && index($0, "ForceEnvOptionsUpdate=") == 1)' "$1"
}

# Checks.
expect_eq() { # WHAT ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then log "ok: $1"; else fail "$1: got [$2], expected [$3]"; fi
}
expect_file() { [ -e "$1" ] && log "ok: exists $1" || fail "missing: $1"; }
expect_no_file() { [ ! -e "$1" ] && log "ok: gone $1" || fail "still there: $1"; }
expect_contains() { # FILE TEXT [WHAT]
  if grep -qF -- "$2" "$1"; then log "ok: ${3:-$1} holds $2"; else fail "${3:-$1} lacks [$2]"; fi
}
expect_lacks() { # FILE TEXT [WHAT]
  if grep -qiF -- "$2" "$1"; then fail "${3:-$1} still holds [$2]"; else log "ok: ${3:-$1} lacks $2"; fi
}
expect_same() { # WHAT FILE1 FILE2
  if diff -u "$2" "$3" >>"$out/run.log"; then log "ok: $1"; else fail "$1 (diff in run.log)"; fi
}

# An installation as most users make it: the licence agreed, the proposed choices, "Install",
# every box answered (answer_for), the finish page read into NAME-finish.txt, "Close".
install_with_defaults() { # MEDIUM EXE NAME
  : >"$out/dialogs.txt"
  start_program "$1" "$2"
  answer_licence "I Agree" "$3"
  shot_window "$3-page" "$title"
  drive page "$title" >"$out/$3-page.txt"
  drive click "$title" Install >>"$out/run.log" || fail "$3: no Install button"
  expect_eq "$3 run ends on" "$(work_dialogs "$title" "$3")" finish
  drive finish "$title" | tr -d '\r' >"$out/$3-finish.txt"
  cp "$out/dialogs.txt" "$out/$3-dialogs.txt"
  drive click "$title" Close >>"$out/run.log"
  wait_program
}

# A removal as Windows starts it from the Add/Remove Programs entry NAME, confirmed.
remove_with_entry() { # ENTRY NAME
  : >"$out/dialogs.txt"
  : >"$out/$2-command.txt"
  winrun_background "$out/$2-command.txt" "$bin/PrefixProbe.exe" uninstall "$1"
  program=$!
  expect_eq "$2 ends" "$(work_dialogs "$title" "$2")" gone
  wait_program
  cp "$out/dialogs.txt" "$out/$2-dialogs.txt"
}
