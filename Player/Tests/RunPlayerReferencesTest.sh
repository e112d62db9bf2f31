#!/bin/sh
# End to end: stored references of the wrong class (a mesh field naming a shader, a material slot naming
# a physic material, ...). The asset tool refuses each, naming its field; written all the same, each reads
# as null through its binding, with an error naming the field and the class found, its use in the game's
# script is refused, and the game quits by itself with exit code 0 (ReferencesGame/ReferencesGame.cs).
#
# usage: RunPlayerReferencesTest.sh PLAYER ASSETTOOL WORKDIR MANAGED_DATA_FOLDER
set -u
PLAYER=$1
TOOL=$2
WORK=$3
MANAGED=$4
HERE=$(dirname "$0")
. "$HERE/PlayerTestFunctions.sh"
description="$HERE/ReferencesGame/ReferencesGame.folder"

lay_out_managed_game "$PLAYER" "$TOOL" "$WORK" "$MANAGED" "$description" --allow-dangling-references
log="$WORK/game/Game_Data/output_log.txt"

# The tool refuses every one of them, and writes nothing.
"$TOOL" folder --managed "$WORK/game/Game_Data" "$description" "$WORK/refused" > /dev/null 2> "$WORK/refused.txt" &&
    fail "the tool wrote the wrong-class references"
[ -e "$WORK/refused" ] && fail "the refused description was written"
while IFS='|' read -r field holds found; do
    grep -qF "'$field' refers to class $holds, but the object is of class $found" "$WORK/refused.txt" ||
        fail "the tool did not refuse $field ($found for $holds): $(cat "$WORK/refused.txt")"
done <<'REFUSED'
m_Mesh|Mesh|Shader
m_Materials[0]|Material|PhysicMaterial
m_Material|PhysicMaterial|Material
m_audioClip|AudioClip|Material
m_Avatar|Avatar|Material
m_Controller|AnimatorController|Shader
m_TargetTexture|RenderTexture|Shader
m_Shader|Shader|Material
m_SavedProperties.m_TexEnvs[0].second.m_Texture|Texture|PhysicMaterial
REFUSED

run_until_it_quits "References"
grep -qF "References: done" "$log" || fail "the script did not finish: $(tail -5 "$log")"
# Each binding gives null, and the script's use of it is refused (the shader getter falls back on the
# default shader, as for a material without one).
while IFS='|' read -r what field found; do
    grep -qxF "References: $what null" "$log" || fail "$what: $(grep -F "References: $what" "$log")"
    grep -qxF "References: $what refused" "$log" || fail "$what was used: $(grep -F "References: $what" "$log")"
    [ "$(grep -cF "The reference in $field leads to $found" "$log")" -eq 1 ] ||
        fail "$what: no one error naming $field and $found: $(grep -F "The reference in" "$log")"
done <<'READ'
mesh|m_Mesh|Shader
material|m_Materials|PhysicMaterial
materials|m_Materials|PhysicMaterial
texture|m_Texture|PhysicMaterial
render texture|m_TargetTexture|Shader
audio clip|m_audioClip|Material
avatar|m_Avatar|Material
controller|m_Controller|Shader
physic material|m_Material|Material
READ
grep -qF "The reference in m_Shader leads to Material \"Wrong Material\", which is not of class Shader" "$log" ||
    fail "the material's shader: $(grep -F "m_Shader" "$log")"
grep -F "References: shader" "$log" | grep -qF "Wrong Material" && fail "the shader getter gave the material"
cat "$WORK/out.txt" "$log" > "$WORK/all.txt" 2>/dev/null
grep -qi "Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" &&
    fail "$(grep -i "Sanitizer\|runtime error:\|Crash" "$WORK/all.txt" | head -5)"

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES wrong-class reference check(s) failed"
    exit 1
fi
echo "player wrong-class references: each refused by the tool and read as null"
