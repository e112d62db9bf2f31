#!/bin/sh
# The device-services game (DeviceServicesGame/) in the Winelib player (ZeltaPlayer.exe.so) under Wine, once on
# each Direct3D device: Direct3D 9, Direct3D 11 at its best level (11.0) and Direct3D 11 forced to level 10.0.
# Each run asks only for the graphics device's facts and quits by itself; what the scripts were told must be
# what the run's "Direct3D:" block in the log names (renderer, vendor, version, memory, Direct3D 9's shader
# level and depth formats) and what the device's capabilities give: shader level 30 on Direct3D 9 and 50 and
# 40 on the two Direct3D 11 levels, compute shaders at level 11.0 only, instancing on Direct3D 11 only, and
# the render-texture formats each device can draw into. Hostile compute calls are refused on each device, with
# the group counts' message where kernels run (level 11.0) and the device's elsewhere; Wine's trace of the
# Direct3D 11 context shows that no dispatch reached it but the one sound dispatch.
#
# usage: RunWinelibPlayerDeviceServicesTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER DOUBLING_KERNEL
#                                              RUN_UNDER_WINE WINE64 WINESERVER XVFB PREFIX
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
KERNEL=$5
shift 5
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"
. "$HERE/DeviceServicesGame/CheckComputeRefusals.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/DeviceServicesGame/DeviceServicesGame.folder" \
    DOUBLING_KERNEL="$KERNEL"
# Wine's player finds its data folder by the program's name.
mv "$WORK/game/Game" "$WORK/game/Game.exe.so"
export XDG_CONFIG_HOME="$WORK/config" DEVICE_SERVICES_GRAPHICS_ONLY=1

# A run's name is its device and options. Each line below is a run, then what its scripts must be told beyond
# the log's block: the largest texture, the render-texture formats (one digit a format, as an extended
# regular expression) and the capabilities line up to the non-power-of-two support. Direct3D 11's follow from
# its feature level alone: formats 4 to 7 have no surface there, 9 is the default high-dynamic-range format
# that no device tests, and 10 (16-bit normalised) needs level 10.1. Direct3D 9's are the adapter's answers,
# of which the block's "Caps:" line names the depth (DEPTH) and shadow-map (SHADOW) formats; format 7 follows
# format 0, and 17 to 19 have no Direct3D 9 format.
while read -r run largest formats caps; do
    device=${run%%-*}
    option=${run#"$device"}
    log="$WORK/$run.log"
    # Wine traces the Direct3D 11 calls (into the game's log), the context's dispatches among them.
    trace=-all
    [ "$device" = d3d11 ] && trace=-all,trace+d3d11
    RUN_UNDER_WINE_DEBUG=$trace "$@" "$WORK/game/Game.exe.so" -force-$device $option -screen-width 320 \
        -screen-height 240 -logfile "$log" > "$WORK/$run.out" 2>&1
    status=$?
    [ $status -eq 0 ] || { fail "$run: exit code $status: $(tail -5 "$WORK/$run.out")"; continue; }
    reported() {
        sed -n "s/^DeviceServices: $1 //p" "$log" | head -1
    }
    # The block's line LABEL, after the label.
    block() {
        sed -n '/^Direct3D:$/,$p' "$log" | sed -n "s/^    $1: *//p" | head -1
    }
    grep -qx "DeviceServices: quitting after the graphics device" "$log" || fail "$run: the game did not report"
    [ "$(reported "graphics name")" = "[$(block Renderer)]" ] ||
        fail "$run: the device name $(reported "graphics name"), the log's [$(block Renderer)]"
    [ "$(reported "graphics vendor")" = "[$(block Vendor)]" ] ||
        fail "$run: the device vendor $(reported "graphics vendor"), the log's [$(block Vendor)]"
    [ "$(reported "graphics version")" = "[$(block Version)]" ] ||
        fail "$run: the device version $(reported "graphics version"), the log's [$(block Version)]"
    memory=$(block VRAM | sed -n 's/^\([0-9]*\) MB.*/\1/p')
    reported device | grep -q "^maxTextureSize $largest memory ${memory:-none} fillrate -\{0,1\}[0-9]* format99 False$" ||
        fail "$run: the device: $(reported device), the log's ${memory:-no} MB and largest texture $largest"
    reported caps | grep -q "^$caps npot Full ids [1-9][0-9]* [1-9][0-9]*$" ||
        fail "$run: the capabilities: $(reported caps), not $caps"
    shader=$(block Caps | sed -n 's/^Shader=\([0-9]*\) .*/\1/p')
    [ -z "$shader" ] || reported caps | grep -q "^shaderLevel $shader " ||
        fail "$run: the shader level: $(reported caps), the log's $shader"
    formats=$(echo "$formats" | sed "s/DEPTH/$(block Caps | sed -n 's/.* DepthRT=\([01]\) .*/\1/p')/
                                      s/SHADOW/$(block Caps | sed -n 's/.* NativeShadow=\([01]\) .*/\1/p')/")
    reported "render texture formats" | grep -Eqx "$formats" ||
        fail "$run: the render-texture formats $(reported "render texture formats"), not $formats"
    runs_kernels=0
    case $caps in *" compute True "*) runs_kernels=1 ;; esac
    check_compute_refusals "$log" "$run" $runs_kernels
    if [ "$device" = d3d11 ]; then
        dispatches=$(sed -n 's/.*d3d11_device_context_Dispatch iface [0-9a-fA-F]*, //p' "$log")
        expected=""
        [ $runs_kernels = 1 ] && expected="thread_group_count_x 64, thread_group_count_y 1, thread_group_count_z 1."
        [ "$dispatches" = "$expected" ] || fail "$run: the context's dispatches: [$dispatches], not [$expected]"
    fi
    # One adapter behind every device: the same identifiers and fill rate each time.
    echo "$(reported caps | sed 's/.* ids //') $(reported device | sed 's/.* fillrate \([-0-9]*\) .*/\1/')" \
        >> "$WORK/identities.txt"
done <<RUNS
d3d9 [0-9]* 1DEPTH[01]SHADOW[01]{3}1[01]1[01]{7}000 shaderLevel 30 shadows True renderTextures True imageEffects True 3DTextures True compute False instancing False vertexPrograms True targets [1-4]
d3d11 16384 11110000111111111111 shaderLevel 50 shadows True renderTextures True imageEffects True 3DTextures True compute True instancing True vertexPrograms True targets 4
d3d11-force-feature-level-10-0 8192 11110000110111111111 shaderLevel 40 shadows True renderTextures True imageEffects True 3DTextures True compute False instancing True vertexPrograms True targets 4
RUNS
[ "$(sort -u "$WORK/identities.txt" | wc -l)" -eq 1 ] ||
    fail "the devices disagree on the adapter's identifiers and fill rate: $(cat "$WORK/identities.txt")"

[ $FAILURES -eq 0 ] && echo "PASS" && exit 0
echo "$FAILURES failure(s)"
exit 1
