#!/bin/sh
# End to end: a C# game's scripts keep preferences between runs, read the machine's facts and the layer
# names, make data objects and load from the resource folders, and an audio filter's engine calls are
# refused without hanging the mixer; wrong values and a broken assembly, as a
# game hands them to the player, are each answered by their line in the game's log, and the game still
# quits through its normal path.
#
# usage: RunPlayerScriptServicesTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$HERE/ScriptServicesGame/ScriptServicesGame.folder"
log="$WORK/game/Game_Data/output_log.txt"

# run_game TEXT: runs the game in batch mode until it has logged TEXT, then ends it with SIGINT.
run_game() {
    rm -f "$log"
    : > "$WORK/out.txt"
    "$WORK/game/Game" -batchmode >> "$WORK/out.txt" 2>&1 &
    pid=$!
    wait_for_start "$WORK/out.txt" $pid
    wait_for_text "$log" "$1" $pid 60 || fail "never logged \"$1\""
    kill -s INT $pid 2>/dev/null
    end_within $QUIT_TENTHS $pid || fail "the game did not end after SIGINT"
    wait $pid
}

# count TEXT: how many lines of the log hold TEXT.
count() {
    grep -cF -- "$1" "$log"
}

# The preferences live in the per-user configuration folder, one store per company and product.
export XDG_CONFIG_HOME="$WORK/config"
store="$XDG_CONFIG_HOME/Zelta Tests/Script Services/registry.dat"

# A script that sets a time scale that is not a number keeps the old one and hears why.
run_game "ScriptMends: quitting"
grep -qF "ServicesReport: run 1 float -1.5 name Zoë" "$log" ||
    fail "the first run's preferences: $(grep -F "ServicesReport: run" "$log")"
[ -f "$store" ] || fail "no preference store at $store: $(find "$WORK/config" 2>/dev/null)"
# "runs" is kept under its hashed value name.
grep -qaF "runs_h2088285855" "$store" || fail "the store does not hold runs_h2088285855"
# Megabytes rounded up, as the engine counts them.
grep -qF "ServicesReport: processors $(getconf _NPROCESSORS_ONLN) memory $((($(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo) + 1023) / 1024)) os $(uname -s) " "$log" ||
    fail "the machine's facts: $(grep -F "ServicesReport: processors" "$log")"
grep -qF "ServicesReport: layer 9 -1 []" "$log" || fail "the layer names: $(grep -F "ServicesReport: layer" "$log")"
[ "$(count "Layer index out of bounds")" -eq 1 ] || fail "layer 32 was not refused once"
# The microphone is granted without a question, and the script's wait ends.
[ "$(count "User authorization: microphone granted (this player asks no questions)")" -eq 1 ] ||
    fail "the authorization was not granted once: $(grep -F "authorization" "$log")"
grep -qF "ServicesReport: microphone True True webcam False" "$log" ||
    fail "the script's authorization: $(grep -F "ServicesReport: microphone" "$log")"
[ "$(count "Time.timeScale is out of range. Needs to be between 0.01 and 100.")" -eq 2 ] ||
    fail "the refused time scale was not logged for each behaviour: $(grep -F timeScale "$log")"
[ "$(count "ScriptMends: timeScale 1")" -eq 2 ] || fail "the time scale changed: $(grep -F "ScriptMends:" "$log")"
# The game ships no built-in resources file: said once, at start.
[ "$(count "Resources/zelta default resources\" is missing: the built-in shaders, meshes, default font and GUI skin cannot be loaded.")" -eq 1 ] ||
    fail "the missing built-in resources file was not named once: $(grep -F "zelta default resources" "$log")"
# Four blits without the copy shader: said once.
[ "$(count "Shader 'Hidden/BlitCopy' is not in the data folder's script mapper: deferred cameras, image effects, the software cursor and blits without a material draw nothing")" -eq 1 ] ||
    fail "the missing blit shader was not named once: $(grep -F "BlitCopy" "$log")"

# Data objects made by name, by type and by new (warned about, but alive); a class without a script.
grep -qF "CoreServicesReport: settings 3 True made True True" "$log" ||
    fail "the data objects: $(grep -F "CoreServicesReport: settings" "$log")"
[ "$(count "GameSettings must be instantiated using the ScriptableObject.CreateInstance method instead of new GameSettings.")" -eq 1 ] ||
    fail "the object made by new was not warned about once: $(grep -F "must be instantiated" "$log")"
[ "$(count "Instance of MissingSettings couldn't be created because there is no script with that name.")" -eq 1 ] ||
    fail "the class without a script was not named"
# The engine's own GUISkin is made by type and by name though the game lists no script for it.
grep -qF "CoreServicesReport: skin made True True True" "$log" ||
    fail "CreateInstance<GUISkin>: $(grep -F "GUISkin" "$log"; grep -F "CoreServicesReport: skin" "$log")"
# The prefab of the resource folders instantiates and stands for its rigid body, not for a texture; the
# folder a holds a/x and A/X, not ab/x.
grep -qF "CoreServicesReport: resources Crate(Clone) Rigidbody True grass 2" "$log" ||
    fail "the resource folders: $(grep -F "CoreServicesReport: resources" "$log")"
[ "$(count "Profiler is not supported in this build")" -eq 1 ] || fail "turning the profiler on was not refused"
grep -qF "CoreServicesReport: reproduction This method only works with internal development builds." "$log" ||
    fail "the reproduction hook did not raise its text"

# Engine calls from a script audio filter, on the mixer's thread, are each refused with their reason,
# named as the script called them; the source plays on, unchanged, nothing is made, no level loads, and
# the game quits (above).
for call in Object.Destroy AudioSource.Stop AudioSource.Play AudioSource.volume GameObject.AddComponent \
    Component.gameObject Object.Instantiate "new GameObject" GameObject.Find Object.FindObjectOfType \
    Application.LoadLevel; do
    [ "$(count "FilterCalls: $call cannot be called from OnAudioFilterRead: the filter runs inside the audio mixer")" -eq 1 ] ||
        fail "$call from the audio filter was not refused once: $(grep -F "FilterCalls" "$log")"
done
grep -qF "FilterCalls: playing True volume 1 echo False made False" "$log" ||
    fail "the filter's calls changed the source: $(grep -F "FilterCalls: playing" "$log")"

# The second run reads what the first stored.
run_game "ScriptMends: quitting"
grep -qF "ServicesReport: run 2 " "$log" || fail "the second run did not read the first's: $(grep -F "ServicesReport: run" "$log")"

# Without a configuration folder named, the store is in the home folder's ".config".
unset XDG_CONFIG_HOME
export HOME="$WORK/home"
run_game "ScriptMends: quitting"
[ -f "$WORK/home/.config/Zelta Tests/Script Services/registry.dat" ] || fail "no preference store in ~/.config"
grep -qF "ServicesReport: run 1 " "$log" || fail "a new home's first run: $(grep -F "ServicesReport: run" "$log")"

# An assembly that is not one: the failed assembly is named once for its script, not each behaviour's
# file name blamed.
head -c 4096 /dev/urandom > "$WORK/game/Game_Data/Managed/Assembly-CSharp.dll"
run_game "Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!"
sleep 1
[ "$(count "The script 'ServicesReport' cannot run: its assembly \"Managed/Assembly-CSharp.dll\" failed to load.")" -eq 1 ] ||
    fail "the failed assembly was not named for the second script: $(grep -F "ServicesReport" "$log")"
[ "$(count "The script 'ScriptMends' cannot run: its assembly \"Managed/Assembly-CSharp.dll\" failed to load.")" -eq 1 ] ||
    fail "the failed assembly was not named once: $(grep -F "ScriptMends" "$log")"
[ "$(count "does not match the file name")" -eq 0 ] || fail "the behaviours were blamed: $(grep -F "does not match" "$log")"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES script service check(s) failed"
    exit 1
fi
echo "player script services: all checks passed"
