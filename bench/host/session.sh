# The session the scripts here run the application in, sourced from the project's root: a private
# Xvfb display, a fresh home, and scripts/run started on them in a process group of its own.
# Everything it starts is stopped when the sourcing script ends.
#   start_display NAME     a free display with Xvfb on it and a fresh home (DISPLAY, QV_HOME);
#   start_app LOG          scripts/run in its own session (app), its output to LOG;
#   await_window LOG       waits for the window and sets pid to the application's process;
#   stop_app               ends scripts/run with its servers and waits for them;
#   tap X Y [SECONDS]      clicks the window at X, Y and waits SECONDS (2 by default).
command -v xdotool >/dev/null || { echo "xdotool is missing; run scripts/setup" >&2; exit 1; }
app=
xvfb=
home=

start_display() {
  local n
  DISPLAY=
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY=":$n"; break; }
  done
  [ -n "$DISPLAY" ] || { echo "$1: no free display" >&2; exit 1; }
  home=$(mktemp -d "/tmp/qv-$1-home-XXXXXX")
  export DISPLAY QV_HOME=$home
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap end_session EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
}

start_app() {
  setsid scripts/run >"$1" 2>&1 &
  app=$!
}

await_window() {
  for _ in $(seq 3600); do
    xdotool search --name . >/dev/null 2>&1 && break
    kill -0 "$app" 2>/dev/null || { echo "scripts/run ended early; see $1" >&2; exit 1; }
    sleep 0.5
  done
  pid=$(pgrep -n -s "$app" -x qvn)
}

stop_app() {
  [ -z "$app" ] || kill -TERM -- "-$app" 2>/dev/null || true
  [ -z "$app" ] || wait "$app" 2>/dev/null || true
  app=
}

tap() {
  xdotool mousemove "$1" "$2" click 1
  sleep "${3:-2}"
}

end_session() {
  stop_app
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
}
