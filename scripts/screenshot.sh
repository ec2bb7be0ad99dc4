#!/usr/bin/env bash
# Takes the screenshots in docs/: the program on a private X server (Xvfb)
# with a small window manager (openbox), after a click on "Do `Bytes' Test":
# docs/screenshot.png shows Form1 and the ciphertext box,
# docs/screenshot-decrypted.png Form1 and the decrypted text; then the
# Windows program under Wine: docs/screenshot-windows.png, Form1 and the
# ciphertext box. Builds build/release and build/windows (or reuses them)
# first.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt packages-screenshot.txt

build="$top/build/release"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
fi
cmake --build "$build" --target kestrune tqVelmora

windows_build="$top/build/windows"
if [[ ! -f "$windows_build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" \
          -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$windows_build" --target kestrune tqVelmora
wine="$windows_build/wine/kestrune-wine"

work=$(mktemp -d)
pids=()
wine_started=
cleanup() {
    # The Windows processes through their prefix's wineserver; then only
    # what this script started, newest first.
    [[ -n "$wine_started" ]] && "$wine" --stop
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits (at most 20 s) for the one visible window whose title matches $1.
window_named() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n "$id" ]] && { echo "$id"; return; }
        sleep 0.1
    done
    echo "screenshot: no window titled $1" >&2
    return 1
}

# Xvfb on a display number of our own choosing (its lock file makes it ours;
# letting several servers pick the first free one at once can race). It
# writes the number to the -displayfd file once it is ready.
for _ in 1 2 3 4 5; do
    number=$((RANDOM % 800 + 200))
    : >"$work/display"
    Xvfb ":$number" -displayfd 3 -screen 0 748x292x24 -nolisten tcp -noreset \
         3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb" 2>/dev/null || break  # it gave up: the display is taken
        sleep 0.1
    done
    if [[ "$(cat "$work/display")" == "$number" ]]; then
        pids+=("$xvfb")
        break
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
done
[[ "$(cat "$work/display")" == "${number:-}" ]] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM

# A quiet grey desktop, then the window manager.
convert -size 16x16 xc:'#5b6770' "$work/desktop.png"
# (display sets the root window's background, then exits with status 1.)
display -window root "$work/desktop.png" || true
# Title bars with only the icon, the title and the close button, so that the
# small boxes show their whole titles.
cat >"$work/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name>
    <titleLayout>NLC</titleLayout>
    <font place="ActiveWindow"><name>DejaVu Sans</name><size>8</size><weight>Normal</weight></font>
    <font place="InactiveWindow"><name>DejaVu Sans</name><size>8</size><weight>Normal</weight></font>
  </theme>
</openbox_config>
XML
openbox --sm-disable --config-file "$work/openbox.xml" 2>/dev/null &
pids+=($!)
sleep 1

(cd "$work" && exec "$build/bin/kestrune") &
linux_program=$!
pids+=($linux_program)
form=$(window_named '^Form1$')
# (No --sync on moves: xdotool would wait for ever for a window already there.)
xdotool windowmove "$form" 24 40
timeout 10 xdotool windowactivate --sync "$form"
sleep 0.5

# Click "Do `Bytes' Test" (its middle: 88 + 141/2, 52 + 41/2 in the client area).
xdotool mousemove --window "$form" 158 72 click 1

shoot() {  # shoot TITLE FILE: moves the box beside Form1, then takes the shot.
    local box
    box=$(window_named "^$1\$")
    xdotool windowmove "$box" 358 72
    xdotool mousemove 740 288   # the pointer out of the picture
    sleep 0.7
    import -window root -strip "$2"   # no time stamps: same picture, same file
    timeout 10 xdotool windowactivate --sync "$box" key Return
}
shoot 'Encryption Output' "$top/docs/screenshot.png"
shoot 'Decryption Output' "$top/docs/screenshot-decrypted.png"

# The Windows program, in the same place, under Wine.
kill "$linux_program"
wait "$linux_program" 2>/dev/null || true
"$wine" --stop   # no desktop process of another display may be left
wine_started=yes
(cd "$work" && exec "$wine" "$windows_build/bin/kestrune.exe" >/dev/null 2>&1) &
pids+=($!)
form=$(window_named '^Form1$')
xdotool windowmove "$form" 24 40
timeout 10 xdotool windowactivate --sync "$form"
sleep 0.5
xdotool mousemove --window "$form" 158 72 click 1
shoot 'Encryption Output' "$top/docs/screenshot-windows.png"
window_named '^Decryption Output$' >/dev/null
echo "Wrote docs/screenshot.png, docs/screenshot-decrypted.png and docs/screenshot-windows.png"
