#!/bin/sh
# End to end: a C# game played windowed on Xvfb reports the machine's and the graphics device's facts as
# /proc, uname and glxinfo on the same display see them (and, started again on each OpenGL ES device, as
# that device's block in the log names it), with the render targets and render-texture formats that the
# extensions the block lists give each device, and, once the player has allowed the
# microphone, lists a private PulseAudio server's pipe source among its microphones and records from it
# the 700 Hz tone of half the full scale that the test feeds the pipe. None of the three devices runs compute
# kernels: every hostile compute call is refused with the device's message, every overflowing buffer with its
# own.
#
# usage: RunPlayerDeviceServicesTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER DOUBLING_KERNEL
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
KERNEL=$5
HERE=$(dirname "$0")
command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is needed"; exit 0; }
. "$HERE/PlayerTestFunctions.sh"
. "$HERE/DeviceServicesGame/CheckComputeRefusals.sh"

# has NAME: 1 when the blank-separated $extensions hold NAME, else 0.
has() {
    case $extensions in *" $1 "*) echo 1 ;; *) echo 0 ;; esac
}

# reported WHAT: the rest of the game's line "DeviceServices: WHAT ...".
reported() {
    sed -n "s/^DeviceServices: $1 //p" "$log" | head -1
}

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/DeviceServicesGame/DeviceServicesGame.folder" \
    DOUBLING_KERNEL="$KERNEL"
log="$WORK/game/Game_Data/output_log.txt"
export XDG_CONFIG_HOME="$WORK/config"
start_own_xvfb "$WORK"

# The microphone: a PulseAudio server of the test's own whose only source is a pipe, which OpenAL Soft's
# pulse backend lists as a capture device.
microphone="Test Pipe Microphone"
pulse="$WORK/pulse"
mkdir -p "$pulse"
if command -v pulseaudio > /dev/null; then
    XDG_RUNTIME_DIR="$pulse" HOME="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disable-shm=yes -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
        -L "module-pipe-source file=$pulse/microphone.fifo format=s16le rate=44100 channels=1 source_name=testmic source_properties='device.description=\"$microphone\"'" \
        > "$pulse/server.txt" 2>&1 &
    pulse_server=$!
    timeout 30 sh -c "until [ -S '$pulse/native' ] && [ -p '$pulse/microphone.fifo' ]; do sleep 0.1; done" ||
        fail "the PulseAudio server did not start: $(cat "$pulse/server.txt")"
    # The tone at the pace it plays, 20 ms a write, for as long as the game may run: the server drops
    # what comes while nobody records, and a burst would overflow its record queue. A write that finds
    # the pipe full is dropped rather than waited for; each is below the size a pipe writes whole.
    "${PYTHON:-python3}" - "$pulse/microphone.fifo" <<'PY' &
import math, os, struct, sys, time
rate, frequency, peak = 44100, 700, 0.5
chunk = struct.pack("<882h", *(round(32767 * peak * math.sin(2 * math.pi * frequency * i / rate)) for i in range(882)))
pipe = os.open(sys.argv[1], os.O_WRONLY)
os.set_blocking(pipe, False)
due = time.monotonic()
for _ in range(50 * 180):
    try:
        os.write(pipe, chunk)
    except BlockingIOError:
        pass
    due += 0.02
    time.sleep(max(0.0, due - time.monotonic()))
PY
    feeder=$!
    export PULSE_SERVER="unix:$pulse/native" ALSOFT_CONF="$pulse/alsoft.conf"
    printf '[general]\ndrivers = pulse\n' > "$ALSOFT_CONF"
else
    echo "SKIP: the microphone part needs pulseaudio (build.sh installs it)"
fi

"$WORK/game/Game" -screen-width 640 -screen-height 480 > "$WORK/out.txt" 2>&1 &
game=$!
wait_for_start "$WORK/out.txt" $game
wait_for_text "$log" "DeviceServices: quitting" $game 120 || fail "the game never quit: $(tail -5 "$log")"
end_within $QUIT_TENTHS $game || fail "the game did not end after quitting"
wait $game
status=$?
[ $status -eq 0 ] || fail "exit code $status: $(tail -5 "$WORK/out.txt")"
# A capture thread writes each clip, and the game quits while one still records: the sanitizer build
# reports a use after free there.
grep -q "Sanitizer\|runtime error:" "$WORK/out.txt" && fail "$(grep -A5 "Sanitizer\|runtime error:" "$WORK/out.txt" | head -12)"

# The graphics device as glxinfo's context on the same display and driver sees it.
if command -v glxinfo > /dev/null; then
    glxinfo -B > "$WORK/glxinfo.txt" 2>&1 || fail "glxinfo -B: $(cat "$WORK/glxinfo.txt")"
    glxinfo -l > "$WORK/glxinfo-limits.txt" 2>&1 || fail "glxinfo -l: $(tail -3 "$WORK/glxinfo-limits.txt")"
else
    echo "SKIP: the graphics device's values need glxinfo (mesa-utils)"
fi
# The OpenGL ES devices, each started only for its graphics device's facts, on the same display; each
# start writes the game's log afresh, so the OpenGL run's is kept aside first.
cp "$log" "$WORK/opengl-log.txt"
for device in gles20 gles11; do
    DEVICE_SERVICES_GRAPHICS_ONLY=1 "$WORK/game/Game" -screen-width 640 -screen-height 480 -force-$device \
        > "$WORK/$device-out.txt" 2>&1 &
    es_game=$!
    end_within 1200 $es_game || fail "$device: the game did not quit by itself"
    wait $es_game
    es_status=$?
    [ $es_status -eq 0 ] || fail "$device: exit code $es_status: $(tail -5 "$WORK/$device-out.txt")"
    cp "$log" "$WORK/$device-log.txt"
done
log="$WORK/opengl-log.txt"
[ -n "${feeder:-}" ] && kill $feeder 2> /dev/null
[ -n "${pulse_server:-}" ] && { kill $pulse_server 2> /dev/null; wait $pulse_server 2> /dev/null; }
kill $server 2> /dev/null
wait $server 2> /dev/null

# The machine: megabytes rounded up; the kernel's version as three numbers.
os_name=$(sed -n 's/^PRETTY_NAME=//p' /etc/os-release | tr -d '"')
kernel=$(uname -r | sed 's/^\([0-9]*\)\.\([0-9]*\)\.\([0-9]*\).*/\1.\2.\3/')
case $(uname -m) in *64*) bits=" 64bit" ;; *) bits="" ;; esac
expected="processors $(getconf _NPROCESSORS_ONLN) memory $((($(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo) + 1023) / 1024)) os [$(uname -s) $os_name ($kernel)$bits]"
[ "$(reported machine)" = "$expected" ] || fail "the machine: \"$(reported machine)\", not \"$expected\""

if [ -s "$WORK/glxinfo.txt" ]; then
    glx() {
        sed -n "s/^OpenGL $1 string: //p" "$WORK/glxinfo.txt"
    }
    [ "$(reported "graphics name")" = "[$(glx renderer)]" ] ||
        fail "the device name $(reported "graphics name"), glxinfo's [$(glx renderer)]"
    [ "$(reported "graphics vendor")" = "[$(glx vendor)]" ] ||
        fail "the device vendor $(reported "graphics vendor"), glxinfo's [$(glx vendor)]"
    # The version the driver gives, after its major and minor numbers.
    version=$(glx version)
    numbers=$(echo "$version" | sed -n 's/^\([0-9]*\.[0-9]\).*/\1/p')
    [ "$(reported "graphics version")" = "[OpenGL $numbers [$version]]" ] ||
        fail "the device version $(reported "graphics version"), glxinfo's [$version]"
    # The compatibility profile's limits, the profile the player's context has.
    largest=$(awk '/^OpenGL limits:/ { found = 1 } found && $1 == "GL_MAX_TEXTURE_SIZE" { print $3; exit }' \
        "$WORK/glxinfo-limits.txt")
    reported device | grep -q "^maxTextureSize $largest " ||
        fail "the largest texture: $(reported device), glxinfo's $largest"
fi
# Without a DRM card the driver's figures are all there is: neither memory nor PCI ids, so 64 MB and a
# card the fill-rate table does not know.
if [ ! -e /sys/class/drm/card0/device ]; then
    reported device | grep -q " memory 64 fillrate -1 " || fail "the device's memory and fill rate: $(reported device)"
    reported caps | grep -q " ids 0 0$" || fail "the device's PCI ids: $(reported caps)"
fi
reported device | grep -q " format99 False$" || fail "an unknown render texture format: $(reported device)"
check_compute_refusals "$log" OpenGL 0
# Compute shaders exist on Direct3D 11 alone.
reported caps | grep -q "^shaderLevel 30 shadows True renderTextures True imageEffects True 3DTextures True compute False .* vertexPrograms True " ||
    fail "the OpenGL device's capabilities: $(reported caps)"
# The render targets, non-power-of-two support and render-texture formats (an extended regular expression,
# one digit a format) as the extensions in the device's block and glxinfo's limits give them; formats 4 to
# 6 are the driver's answers to a test frame buffer, and none is there without frame buffer objects.
extensions=" $(sed -n 's/^    Extensions: //p' "$log" | head -1) "
targets=1
if [ "$(has GL_ARB_draw_buffers)" = 1 ] && [ -s "$WORK/glxinfo-limits.txt" ]; then
    targets=$(awk '/^OpenGL limits:/ { found = 1 } found && $1 == "GL_MAX_DRAW_BUFFERS" { print ($3 > 4 ? 4 : $3); exit }' \
        "$WORK/glxinfo-limits.txt")
fi
npot=None
[ "$(has GL_ARB_texture_non_power_of_two)" = 1 ] && npot=Full
reported caps | grep -q " targets $targets npot $npot ids " ||
    fail "the OpenGL device's render targets and npot support: $(reported caps), not $targets and $npot"
fbo=$(has GL_EXT_framebuffer_object)
float=$((fbo & $(has GL_ARB_texture_float) & $(has GL_ARB_half_float_pixel)))
rg=$((fbo & $(has GL_ARB_texture_rg)))
formats="${fbo}$(has GL_ARB_depth_texture)${float}0[01]{3}${fbo}01000$((float & rg))0$((float & rg))${rg}000"
[ "$fbo" = 1 ] || formats=00000000000000000000
reported "render texture formats" | grep -Eqx "$formats" ||
    fail "the OpenGL device's render-texture formats $(reported "render texture formats"), not $formats"

# Each OpenGL ES device: its log's block names the device the scripts see; its capabilities as the
# device's creation sets them (ES 2.0: shader level 30, no 3D textures; ES 1.1: level 6, fixed function).
es_caps_gles20="^shaderLevel 30 .* 3DTextures False compute False .* vertexPrograms True "
es_caps_gles11="^shaderLevel 6 shadows False .* 3DTextures False compute False .* vertexPrograms False "
for device in gles20 gles11; do
    es_log="$WORK/$device-log.txt"
    [ -s "$es_log" ] || continue
    es_reported() {
        sed -n "s/^DeviceServices: $1 //p" "$es_log" | head -1
    }
    block() {
        sed -n "s/^$1 *//p" "$es_log" | head -1
    }
    [ "$(es_reported "graphics name")" = "[$(block Renderer:)]" ] ||
        fail "$device: the device name $(es_reported "graphics name"), the log's [$(block Renderer:)]"
    [ "$(es_reported "graphics vendor")" = "[$(block Vendor:)]" ] ||
        fail "$device: the device vendor $(es_reported "graphics vendor"), the log's [$(block Vendor:)]"
    [ "$(es_reported "graphics version")" = "[$(block Version:)]" ] ||
        fail "$device: the device version $(es_reported "graphics version"), the log's [$(block Version:)]"
    eval "expected_caps=\$es_caps_$device"
    es_reported caps | grep -q "$expected_caps" || fail "$device: the capabilities: $(es_reported caps)"
    check_compute_refusals "$es_log" $device 0
    # Neither ES device asks the driver for its memory or PCI ids.
    es_reported device | grep -q " memory 256 fillrate -1 " || fail "$device: the device: $(es_reported device)"
    es_reported caps | grep -q " ids 0 0$" || fail "$device: the ids: $(es_reported caps)"
    # The render-texture formats as the extensions the log lists after the block give them (an extended
    # regular expression, one digit a format); 4 to 6 are the driver's answers to a test frame buffer.
    extensions=" $(sed -n '/^Version:/{n;p;q}' "$es_log") "
    if [ $device = gles20 ]; then
        half=$(($(has GL_EXT_color_buffer_half_float) & $(has GL_OES_texture_half_float)))
        rg=$(has GL_EXT_texture_rg)
        formats="1$(($(has GL_OES_depth_texture) | $(has GL_GOOGLE_depth_texture)))$half$(has GL_EXT_shadow_samplers)"
        formats="$formats[01]{3}001000$((half & rg))0$((half & rg))${rg}000"
    else
        # Only ARGB32 and the 16-bit formats, with frame buffer objects.
        fbo=$(has GL_OES_framebuffer_object)
        formats="${fbo}000[01]{3}00${fbo}0000000000"
    fi
    es_reported "render texture formats" | grep -Eqx "$formats" ||
        fail "$device: the render-texture formats $(es_reported "render texture formats"), not $formats"
done

if [ -n "${pulse_server:-}" ]; then
    [ "$(reported "microphone authorized")" = True ] || fail "the microphone was not authorized: $(reported microphone)"
    reported microphones | grep -qF "[$microphone" || fail "the pipe source is not listed: $(reported microphones)"
    [ "$(reported recording)" = "True True" ] || fail "the recording did not start: $(reported recording)"
    # A sine's RMS is its peak over the square root of 2: 0.354.
    rms=$(reported rms | sed -n 's/^\([0-9.]*\),.*/\1/p')
    awk -v rms="${rms:-0}" 'BEGIN { exit !(rms > 0.344 && rms < 0.364) }' ||
        fail "the recorded tone: rms $(reported rms), not 0.354 +- 0.01"
    [ "$(reported "quitting while recording")" = True ] ||
        fail "the looping recording did not start: $(reported quitting)"
fi

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES device service check(s) failed"
    exit 1
fi
echo "player device services: all checks passed"
