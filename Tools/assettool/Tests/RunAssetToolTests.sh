#!/bin/sh
# End-to-end tests of assettool: description -> file -> dump --json -> checked, for format versions 5 to 9,
# both byte orders, with and without type trees; description errors; damaged files. The files built
# here (and the damaged ones) are left in CORPUS as seed inputs for the serialized-file fuzzers.
#
# usage: RunAssetToolTests.sh ASSETTOOL WORKDIR CORPUS [PYTHON]
set -u
TOOL=$1
WORK=$2
CORPUS=$3
PYTHON=${4:-python3}
HERE=$(cd "$(dirname "$0")" && pwd)
FAILURES=0

rm -rf "$WORK"
mkdir -p "$WORK" "$CORPUS" || exit 1
# Absolute from here on: descriptions name files relative to their own folder, the work folder.
WORK=$(cd "$WORK" && pwd)

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# Copies a file into the corpus under a new name, whole or not at all (two builds may share it).
add_to_corpus() {
    cp "$1" "$CORPUS/.$2.$$" && mv -f "$CORPUS/.$2.$$" "$CORPUS/$2"
}

# The description every format variant is built from: $1 version, $2 byte order, $3 type trees.
describe() {
    cat <<DESCRIPTION
version $1
byteorder $2
typetrees $3
engineversion "4.1.3f3"
platform 5
external "library/other.assets" type 3 guid "0123456789abcdef0123456789abcdef"

object GameObject 1 {
    m_Name = "Player \"one\"\n"   # escapes reach the file
    m_Layer = 8
    m_Tag = 65535
    m_IsActive = true
    m_Component = [ { first = 4, second = @2 } ]
}
object Transform 2 {
    m_GameObject = @1
    m_LocalPosition = { x = 1.5, y = -2, z = 3e2 }
    m_LocalScale.y = 0.25
    m_Children = [ @3 ]
    m_Father = @1:7
}
object 4 3 { m_Father = @2 }
DESCRIPTION
}

# ---- every format variant round-trips -------------------------------------------------------------------
# All twenty are written by one run of the tool: a folder description's files are built by the same
# code as `build` builds one description (a start of the tool costs more than building the file).
for version in 5 6 7 8 9; do
    for order in little big; do
        for trees in yes no; do
            printf 'file "v%s-%s-trees-%s.assets" {\n%s\n}\n' $version $order $trees "$(describe $version $order $trees)"
        done
    done
done > "$WORK/variants.folder"
"$TOOL" folder "$WORK/variants.folder" "$WORK" 2> "$WORK/variants.build.err" ||
    fail "format variants: build: $(cat "$WORK/variants.build.err")"
for version in 5 6 7 8 9; do
    for order in little big; do
        for trees in yes no; do
            name="v$version-$order-trees-$trees"
            if [ ! -s "$WORK/$name.assets" ]; then
                fail "$name: not built"
                continue
            fi
            # Stripped files before version 7 have no version text, so the reader refuses them
            # unless told to skip the check.
            check=""
            if [ $trees = no ] && [ $version -lt 7 ]; then
                check=--no-version-check
                if "$TOOL" dump "$WORK/$name.assets" > /dev/null 2> "$WORK/$name.dump.err" ||
                    ! grep -qF "Invalid serialized file version." "$WORK/$name.dump.err"; then
                    fail "$name: the reader did not refuse a stripped file without version text"
                fi
            fi
            if ! "$TOOL" dump --json $check "$WORK/$name.assets" > "$WORK/$name.json" 2> "$WORK/$name.dump.err"; then
                fail "$name: dump: $(cat "$WORK/$name.dump.err")"
                continue
            fi
            "$PYTHON" "$HERE/CheckDump.py" "$WORK/$name.json" "$WORK/$name.assets" $version $order $trees ||
                fail "$name: dump checks"
            "$TOOL" dump $check "$WORK/$name.assets" > "$WORK/$name.dump.txt" 2>&1 && grep -q 'm_Name (string) = "Player' "$WORK/$name.dump.txt" ||
                fail "$name: text dump"
            add_to_corpus "$WORK/$name.assets" "$name.assets"
        done
    done
done

# ---- description errors name the line ------------------------------------------------------------------
# Each case: the expected message part, then the description.
description_error() {
    expected=$1
    printf '%s\n' "$2" > "$WORK/bad.txt"
    rm -f "$WORK/bad.assets"
    if "$TOOL" build "$WORK/bad.txt" "$WORK/bad.assets" 2> "$WORK/bad.err"; then
        fail "description '$2' was accepted"
    elif grep -q "Sanitizer\|runtime error:" "$WORK/bad.err"; then
        fail "description '$2': $(cat "$WORK/bad.err")"
    elif ! grep -qF -- "$expected" "$WORK/bad.err"; then
        fail "description '$2': expected '$expected' in: $(cat "$WORK/bad.err")"
    fi
    [ ! -e "$WORK/bad.assets" ] || fail "description '$2' left an output file"
}
description_error "bad.txt:2: GameObject has no field 'm_Nope'" 'object GameObject 1 {
m_Nope = 1 }'
description_error "bad.txt:1: 'm_Layer' takes a number, not a string" 'object GameObject 1 { m_Layer = "eight" }'
description_error "'m_Tag': 65536 is out of range for UInt16" 'object GameObject 1 { m_Tag = 65536 }'
description_error "'m_LocalPosition' (Vector3f) has no field 'w'" 'object Transform 1 { m_LocalPosition.w = 1 }'
description_error "unknown class 'NoSuchClass'" 'object NoSuchClass 1 { }'
description_error "path ID 1 is used twice" 'object GameObject 1 { } object GameObject 1 { }'
description_error "bad.txt:1: number 4 is outside 5 to 9" 'version 4'
description_error "bad.txt:3: string not closed" '

object GameObject 1 { m_Name = "open
}'

description_error "bad.txt:1: bad field path 'near.clip'" 'object Camera 1 { "near.clip" = 1 }'
description_error "bad.txt:2: @99: this file has no object 99" 'object GameObject 1 { }
object Transform 2 { m_GameObject = @1 m_Father = @99 }'
description_error "bad.txt:2: 'm_Component[1].first': unknown class 'MeshRender'" 'object GameObject 1 {
m_Component = [ { first = Transform, second = @0 }
                { first = MeshRender, second = @0 } ] }'
description_error "bad.txt:1: 'm_Layer' takes a number, not a name ('Transform')" 'object GameObject 1 { m_Layer = Transform }'

# ---- class names where a field holds a class ID, numbers still taken; a game object is active unless ------
# ---- its description says otherwise ------------------------------------------------------------------------
cat > "$WORK/classnames.txt" <<'DESCRIPTION'
object GameObject 1 { m_Component = [ { first = Transform, second = @2 } { first = 23, second = @3 }
                                      { first = MeshRenderer, second = @3 } ] }
object GameObject 7 { m_IsActive = false }
object Transform 2 { m_GameObject = @1 }
object MeshRenderer 3 { m_GameObject = @1 }
object BuildSettings 4 { runtimeClassHashes = [ { first = Camera, second = 7 } ] }
object AnimationClip 5 { m_FloatCurves = [ { classID = Light } ] }
object AssetBundle 6 { m_ClassCompatibility = [ { first = Material, second = 1 } ] }
DESCRIPTION
if ! "$TOOL" build "$WORK/classnames.txt" "$WORK/classnames.assets" 2> "$WORK/classnames.err" ||
    ! "$TOOL" dump --json "$WORK/classnames.assets" > "$WORK/classnames.json" 2>> "$WORK/classnames.err"; then
    fail "class names: $(cat "$WORK/classnames.err")"
else
    ids=$("$PYTHON" -c 'import json, sys
fields = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
print([c["first"] for c in fields[1]["m_Component"]], fields[4]["runtimeClassHashes"][0]["first"],
      fields[5]["m_FloatCurves"][0]["classID"], fields[6]["m_ClassCompatibility"][0]["first"],
      fields[1]["m_IsActive"], fields[7]["m_IsActive"])' "$WORK/classnames.json")
    [ "$ids" = "[4, 23, 23] 20 108 21 True False" ] || fail "class names and active flags: written as $ids"
fi

# ---- stored names with spaces are set through quoted field names ----------------------------------------
cat > "$WORK/camera.txt" <<'DESCRIPTION'
object Camera 1 { "field of view" = 45 "near clip plane" = 0.5 m_BackGroundColor = { "r" = 0.25 } }
DESCRIPTION
"$TOOL" build "$WORK/camera.txt" "$WORK/camera.assets" 2> "$WORK/camera.err" || fail "quoted field names: $(cat "$WORK/camera.err")"
"$TOOL" dump --json "$WORK/camera.assets" > "$WORK/camera.json" 2>/dev/null
for field in '"field of view": 45' '"near clip plane": 0.5' '"r": 0.25'; do
    grep -qF "$field" "$WORK/camera.json" || fail "quoted field names: $field missing"
done

# ---- shader checks: fallbacks by name among the built-in and the description's shaders; queue and light
# mode errors name the source; an unknown fallback is a warning -------------------------------------------
cat > "$WORK/Fallbacks.shader" <<'SHADER'
Shader "Test/Fallbacks" {
SubShader { Pass { SetTexture [_MainTex] { Combine texture } } }
Fallback "VertexLit"
}
SHADER
cat > "$WORK/Own.shader" <<'SHADER'
Shader "Test/Own" {
SubShader { Pass { SetTexture [_MainTex] { Combine texture } } }
Fallback "Test/Later"
}
SHADER
cat > "$WORK/Later.shader" <<'SHADER'
Shader "Test/Later" { SubShader { Pass { SetTexture [_MainTex] { Combine texture } } } }
SHADER
cat > "$WORK/Wrong.shader" <<'SHADER'
Shader "Test/Wrong" {
SubShader { Tags { "Queue" = "Nowhere" } Pass { Tags { "LightMode" = "Sideways" } SetTexture [_MainTex] { Combine texture } } }
Fallback "Test/Missing"
}
SHADER
cat > "$WORK/shaders.txt" <<'DESCRIPTION'
object Shader 1 { m_Script = file "Fallbacks.shader" }
object Shader 2 { m_Script = file "Own.shader" }
object Shader 3 { m_Script = file "Later.shader" }
object Shader 4 { m_Script = file "Wrong.shader" }
DESCRIPTION
"$TOOL" build "$WORK/shaders.txt" "$WORK/shaders.assets" 2> "$WORK/shaders.err" || fail "shader checks: $(cat "$WORK/shaders.err")"
grep -qF "Fallbacks.shader" "$WORK/shaders.err" && fail "shader checks: a built-in fallback was not found: $(cat "$WORK/shaders.err")"
grep -qF "Own.shader" "$WORK/shaders.err" && fail "shader checks: a later shader of the description was not found"
grep -qF "$WORK/Wrong.shader: warning: fallback shader 'Test/Missing' not found" "$WORK/shaders.err" ||
    fail "shader checks: no warning for an unknown fallback: $(cat "$WORK/shaders.err")"
for message in "Undefined Queue: 'Nowhere'" "Invalid lightMode: Sideways" "Filename: $WORK/Wrong.shader"; do
    grep -qF "$message" "$WORK/shaders.err" || fail "shader checks: '$message' missing: $(cat "$WORK/shaders.err")"
done

# ---- OpenGL ES programs: beside an "opengl " subprogram the stored source gains a "gles " one whose vertex
# inputs (the tangent's attribute too) and matrices are the ES device's names; a program block with a
# "gles " subprogram of its own keeps it alone; a built-in name with no ES counterpart is a warning and
# leaves no copy ------------------------------------------------------------------------------------------
cat > "$WORK/Programs.shader" <<'SHADER'
Shader "Test/Programs" {
SubShader { Pass {
    Program "vp" {
        SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
uniform vec4 _Tint;
varying vec4 xlv_COLOR;
#ifdef VERTEX
attribute vec4 TANGENT;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_COLOR = _Tint * gl_Color + TANGENT; }
#endif
#ifdef FRAGMENT
void main () { gl_FragColor = xlv_COLOR; }
#endif
" }
    }
    Program "fp" { SubProgram "opengl " { "!!GLSL" } SubProgram "gles " { "!!GLES" } }
} }
SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_LightSource[0].position; }
#endif
" } } } }
}
SHADER
echo 'object Shader 1 { m_Script = file "Programs.shader" }' > "$WORK/programs.txt"
"$TOOL" build "$WORK/programs.txt" "$WORK/programs.assets" 2> "$WORK/programs.err" || fail "ES programs: $(cat "$WORK/programs.err")"
"$TOOL" dump --json "$WORK/programs.assets" > "$WORK/programs.json" 2>/dev/null
"$PYTHON" - "$WORK/programs.json" <<'CHECK' || fail "ES programs: $(cat "$WORK/programs.json")"
import json, sys
def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, (list, dict)):
        for item in value.values() if isinstance(value, dict) else value:
            yield from strings(item)
source = next(s for s in strings(json.load(open(sys.argv[1]))) if s.startswith('Shader "Test/Programs"'))
gles = source.split('SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES', 1)
assert len(gles) == 2, "no gles copy of the vertex program"
body = gles[1].split('"', 1)[0]
for expected in ("#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
                 "uniform mat4 glstate_matrix_mvp;\n",
                 "attribute vec4 _glesTANGENT;\n",
                 "gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _Tint * _glesColor + _glesTANGENT;",
                 "#ifdef FRAGMENT\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#endif\n"):
    assert expected in body, expected
assert source.count('SubProgram "gles "') == 2, "the fragment block's own gles subprogram was copied again"
CHECK
grep -qF "Programs.shader: warning: no OpenGL ES program: 'gl_LightSource' has no GLSL ES counterpart" \
    "$WORK/programs.err" || fail "ES programs: no warning for gl_LightSource: $(cat "$WORK/programs.err")"

# ---- meshes: inline arrays and OBJ files, built through the mesh's setters -----------------------------
cat > "$WORK/quad.obj" <<'OBJ'
# a quad, then a triangle in a group of its own
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
g front
f 1/1/1 2/2/1 3/3/1 4/4/1
usemtl other
f 1/1/1 3/3/1 5/1/1
OBJ
# The four compression levels are built by one folder run of the tool, as the format variants are.
for level in 0 1 2 3; do
    echo "file \"mesh$level.assets\" {"
    cat <<MESH
object Mesh 1 { name = "Inline" compression = $level
  vertices = [ 0 0 0  1 0 0  1 1 0  0 1 0 ]
  normals = [ 0 0 1  0 0 1  0 0 1  0 0 1 ]
  uv = [ 0 0  1 0  1 1  0 1 ]
  colors = [ 255 0 0 255  0 255 0 255  0 0 255 255  9 9 9 9 ]
  submeshes = [ { topology = 0, indices = [ 0 1 2  0 2 3 ] } { topology = 3, indices = [ 0 2 ] } ]
  bindposes = [ 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1 ]
  boneweights = [ 1 0 0 0 0 0 0 0  1 0 0 0 0 0 0 0  0.5 0.5 0 0 0 0 0 0  1 0 0 0 0 0 0 0 ]
}
object Mesh 2 { name = "FromObj" obj = "quad.obj" compression = $level }
MESH
    echo "}"
done > "$WORK/meshes.folder"
"$TOOL" folder "$WORK/meshes.folder" "$WORK" 2> "$WORK/meshes.err" || fail "meshes: build: $(cat "$WORK/meshes.err")"
for level in 0 1 2 3; do
    : > "$WORK/mesh.err"
    if [ ! -s "$WORK/mesh$level.assets" ] ||
        ! "$TOOL" dump --json "$WORK/mesh$level.assets" > "$WORK/mesh$level.json" 2>> "$WORK/mesh.err"; then
        fail "mesh at compression $level: $(cat "$WORK/mesh.err")"
        continue
    fi
    "$PYTHON" - "$WORK/mesh$level.json" $level <<'CHECK' || fail "mesh at compression $level: dump checks"
import json, sys
level = int(sys.argv[2])
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
def expect(actual, expected, what):
    if actual != expected:
        sys.exit("%s: expected %r, got %r" % (what, expected, actual))
for path, name, vertices, submeshes in ((1, "Inline", 4, [(0, 6, 0), (3, 2, 12)]),
                                        (2, "FromObj", 5, [(0, 6, 0), (0, 3, 12)])):
    mesh = objects[path]
    expect(mesh["m_Name"], name, "name")
    expect(mesh["m_MeshCompression"], level, "compression")
    expect([(s["topology"], s["indexCount"], s["firstByte"]) for s in mesh["m_SubMeshes"]], submeshes, "sub-meshes")
    stored = mesh["m_VertexData"]["m_VertexCount"] if level == 0 else mesh["m_CompressedMesh"]["m_Vertices"]["m_NumItems"] // 3
    expect(stored, vertices, "vertex count")
expect(len(objects[1]["m_BindPose"]), 1, "bind poses")
expect(objects[2]["m_LocalAABB"]["m_Extent"], {"x": 0.5, "y": 0.5, "z": 0.5}, "bounds")
CHECK
    add_to_corpus "$WORK/mesh$level.assets" "mesh$level.assets"
done
printf 'v 0 0 0\nv 1 0 0\nf 1 2 oops\n' > "$WORK/bad.obj"
description_error "bad.obj:3: malformed face corner 'oops'" 'object Mesh 1 { obj = "bad.obj" }'
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n' > "$WORK/outside.obj"
description_error "outside.obj:4: face index outside the vertex lists" 'object Mesh 1 { obj = "outside.obj" }'
# Coordinates that are not finite numbers are refused with their line.
printf 'v 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\n' > "$WORK/nan.obj"
description_error "nan.obj:2: 'v' value 'nan' is not a finite number" 'object Mesh 1 { obj = "nan.obj" }'
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 -inf\nf 1/1 2/1 3/1\n' > "$WORK/inf.obj"
description_error "inf.obj:4: 'vt' value '-inf' is not a finite number" 'object Mesh 1 { obj = "inf.obj" }'
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1e39\nf 1//1 2//1 3//1\n' > "$WORK/huge.obj"
description_error "huge.obj:4: 'vn' value '1e39' is not a finite number" 'object Mesh 1 { obj = "huge.obj" }'
description_error "bad.txt:2: sub-mesh 0: index 3 is not a vertex" 'object Mesh 1 { vertices = [ 0 0 0 1 0 0 0 1 0 ]
submeshes = [ { indices = [ 0 1 3 ] } ] }'
description_error "bad.txt:1: normals: 1 values for 3 vertices" 'object Mesh 1 { vertices = [ 0 0 0 1 0 0 0 1 0 ] normals = [ 0 0 1 ] }'
description_error "'compression' is not a mesh key, or its value does not fit it" 'object Mesh 1 { compression = 4 }'
"$PYTHON" -c "print('object Mesh 1 { vertices = [ ' + '0 0 0 ' * 65536 + '] }')" > "$WORK/big.txt"
if "$TOOL" build "$WORK/big.txt" "$WORK/big.assets" 2> "$WORK/big.err" ||
    ! grep -qF "big.txt:1: vertices: more than 65535 vertices" "$WORK/big.err" || [ -e "$WORK/big.assets" ]; then
    fail "a mesh of 65,536 vertices: $(cat "$WORK/big.err")"
fi

# ---- avatars and animator controllers: built by the engine's records, checked, names hashed -------------
cat > "$WORK/animator.txt" <<'DESCRIPTION'
object Avatar 1 {
    name = "Figure"
    nodes = [ { path = "", parent = -1 } { path = "Hips", parent = 0, t = [ 0 1 0 ] } { path = "Hips/Spine", parent = 1 }
              { path = "Hips/Spine/Head", parent = 2 } { path = "Hips/LeftUpLeg", parent = 1 }
              { path = "Hips/LeftUpLeg/LeftLeg", parent = 4 } { path = "Hips/LeftUpLeg/LeftLeg/LeftFoot", parent = 5 }
              { path = "Hips/RightUpLeg", parent = 1 } { path = "Hips/RightUpLeg/RightLeg", parent = 7 }
              { path = "Hips/RightUpLeg/RightLeg/RightFoot", parent = 8 } { path = "Hips/Spine/LeftArm", parent = 2 }
              { path = "Hips/Spine/LeftArm/LeftForeArm", parent = 10 } { path = "Hips/Spine/LeftArm/LeftForeArm/LeftHand", parent = 11 }
              { path = "Hips/Spine/RightArm", parent = 2 } { path = "Hips/Spine/RightArm/RightForeArm", parent = 13 }
              { path = "Hips/Spine/RightArm/RightForeArm/RightHand", parent = 14 } ]
    human = { bones = [ { bone = 0, node = "Hips" } { bone = 7, node = "Hips/Spine", min = [ -40 -40 -40 ], max = [ 40 40 40 ], type = 1 }
                        { bone = 10, node = "Hips/Spine/Head" } { bone = 1, node = "Hips/LeftUpLeg" } { bone = 3, node = "Hips/LeftUpLeg/LeftLeg" }
                        { bone = 5, node = "Hips/LeftUpLeg/LeftLeg/LeftFoot", length = 0.08 } { bone = 2, node = "Hips/RightUpLeg" }
                        { bone = 4, node = "Hips/RightUpLeg/RightLeg" } { bone = 6, node = "Hips/RightUpLeg/RightLeg/RightFoot", length = 0.08 }
                        { bone = 13, node = "Hips/Spine/LeftArm" } { bone = 15, node = "Hips/Spine/LeftArm/LeftForeArm" }
                        { bone = 17, node = "Hips/Spine/LeftArm/LeftForeArm/LeftHand" } { bone = 14, node = "Hips/Spine/RightArm" }
                        { bone = 16, node = "Hips/Spine/RightArm/RightForeArm" } { bone = 18, node = "Hips/Spine/RightArm/RightForeArm/RightHand" } ] }
}
object AnimationClip 2 {
    m_Name = "Walk"
    m_PositionCurves = [ { path = "Hips" curve = { m_Curve = [
        { time = 0, value = { x = 0, y = 1, z = 0 }, inSlope = { x = 0, y = 0, z = 0 }, outSlope = { x = 0, y = 0, z = 0 } }
        { time = 1.5, value = { x = 0, y = 1, z = 1 }, inSlope = { x = 0, y = 0, z = 0 }, outSlope = { x = 0, y = 0, z = 0 } } ] } } ]
}
object AnimatorController 3 {
    name = "The Animator"
    parameters = [ { name = "Speed", type = "float", default = 0.5 } ]
    layers = [ { name = "Base Layer", machine = 0, motionset = 0 } ]
    machines = [ { default = "Idle", states = [
        { name = "Idle", motions = [ { clip = @2 } ], transitions = [ { to = "Move", conditions = [ { mode = 3, parameter = "Speed", threshold = 1 } ] } ] }
        { name = "Move", motions = [ { blend = "2d-cartesian", parameter = "Speed", parametery = "Speed",
                                       children = [ { clip = @2, position = [ 0 0 ] } { clip = @2, position = [ 1 0 ] } ] } ] } ] } ]
}
DESCRIPTION
if "$TOOL" build "$WORK/animator.txt" "$WORK/animator.assets" 2> "$WORK/animator.err"; then
    "$TOOL" dump --json "$WORK/animator.assets" 2>/dev/null |
        "$PYTHON" -c 'import json, sys; print(json.dumps(json.load(sys.stdin)))' > "$WORK/animator.json" ||
        fail "animator: dump"
    for field in '"second": "Hips/Spine"' '"second": "Base Layer"' '"m_HumanSkeletonIndexArray": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]' \
                 '"m_AnimationClips": [{"m_FileID": 0, "m_PathID": 2}, {"m_FileID": 0, "m_PathID": 2}, {"m_FileID": 0, "m_PathID": 2}]' \
                 '"m_Duration": 1.5' '"m_ChildPairAvgMagInvArray": [0, 1, 1, 0]' '"(int&)m_LayerBlendingMode": 0'; do
        grep -qF "$field" "$WORK/animator.json" || fail "animator: $field missing"
    done
    add_to_corpus "$WORK/animator.assets" "animator.assets"
else
    fail "animator: $(cat "$WORK/animator.err")"
fi
description_error "bad.txt:2: node: no node has the path 'Nope'" 'object Avatar 1 { nodes = [ { path = "", parent = -1 } ]
human = { bones = [ { bone = 0, node = "Nope" } ] } }'
description_error "the avatar is not usable: the human lacks body bone 1, which every human maps" 'object Avatar 1 {
nodes = [ { path = "", parent = -1 } { path = "Hips", parent = 0 } ] human = { bones = [ { bone = 0, node = "Hips" } ] } }'
description_error "bad.txt:2: the hips cannot be the root node" 'object Avatar 1 { nodes = [ { path = "", parent = -1 } ]
human = { bones = [ { bone = 0, node = "" } ] } }'
description_error "bad.txt:2: human bone 6 (a foot) needs its length: the ankle's height above the sole" 'object Avatar 1 {
nodes = [ { path = "", parent = -1 } { path = "Foot", parent = 0 } ] human = { bones = [ { bone = 6, node = "Foot" } ] } }'
description_error "bad.txt:1: node 0 is the root" 'object Avatar 1 { nodes = [ { path = "A", parent = -1 } { path = "B", parent = -1 } ] }'
description_error "bad.txt:1: bone: an integer from 0 to 53 expected" 'object Avatar 1 { nodes = [ { path = "" } ] human = { bones = [ { bone = 54, node = "" } ] } }'
description_error "bad.txt:3: no state is named 'Nowhere'" 'object AnimatorController 1 {
machines = [ { default = "A", states = [ { name = "A", motions = [ { } ],
transitions = [ { to = "Nowhere" } ] } ] } ] }'
description_error "bad.txt:2: the layer's machine or motion set does not exist" 'object AnimatorController 1 {
layers = [ { name = "L", machine = 1 } ] }'
description_error "bad.txt:1: no parameter is named 'Speed'" 'object AnimatorController 1 { machines = [ { default = "A", states = [ { name = "A", motions = [ { blend = "1d", parameter = "Speed" } ] } ] } ] }'
for neighbour in 0 2; do
    description_error "bad.txt:3: neighbour $neighbour is not another child of the blend (2 children)" "object AnimationClip 2 { m_Name = \"Walk\" }
object AnimatorController 1 { parameters = [ { name = \"X\" } ] machines = [ { default = \"A\", states = [ { name = \"A\", motions = [
{ blend = \"2d-freeform-directional\", parameter = \"X\", parametery = \"X\", children = [ { clip = @2, position = [ 0 1 ], neighbours = [ $neighbour ] }
{ clip = @2, position = [ 1 0 ] } ] } ] } ] } ] }"
done
description_error "bad.txt:1: @7 is not an animation clip of this file" 'object AnimatorController 1 { machines = [ { default = "A", states = [ { name = "A", motions = [ { clip = @7 } ] } ] } ] }'

# ---- muscle clips: curves by path and attribute, parameter and channel, streamed or dense ---------------
cat > "$WORK/muscle.txt" <<'DESCRIPTION'
object AnimationClip 2 {
    m_Name = "Sway"
    muscle = {
        m_StartTime = 0.5  m_StopTime = 2  m_LoopBlend = true  m_Level = 0.25
        m_MotionStopX = { t = [ 0 0 1.5 ] q = [ 0 0 0 1 ] }
        curves = [ { path = "Hips", attribute = "PositionY", keys = [ 0.5 1 0 0  2 1.5 0 0 ] }
                   { parameter = "Speed", keys = [ 1 2 0 0 ] }
                   { channel = 0, keys = [ 0.5 0 1 1  2 1.5 1 1 ] } ]
    }
}
object AnimationClip 3 { m_Name = "Dense" muscle = { dense = 2 m_StopTime = 1 human = true curves = [ { channel = 50, keys = [ 0 0 1 1  1 1 1 1 ] } ] } }
object AnimatorController 4 {
    layers = [ { name = "Base Layer", machine = 0, motionset = 0 } ]
    machines = [ { default = "A", states = [ { name = "A", motions = [ { clip = @2 } ] } ] } ]
}
DESCRIPTION
if "$TOOL" build "$WORK/muscle.txt" "$WORK/muscle.assets" 2> "$WORK/muscle.err"; then
    "$TOOL" dump --json "$WORK/muscle.assets" > "$WORK/muscle.json" 2>> "$WORK/muscle.err" &&
        "$PYTHON" - "$WORK/muscle.json" <<'CHECK' || fail "muscle clips: $(cat "$WORK/muscle.err")"
import json, struct, sys, zlib
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
def signed(v): return struct.unpack("<i", struct.pack("<I", v))[0]
def word(f): return struct.unpack("<I", struct.pack("<f", f))[0]
def data(v): return v["data"] if isinstance(v, dict) and "data" in v else v
sway, dense = objects[2], objects[3]
problems = []
def expect(what, got, wanted):
    if got != wanted: problems.append("%s: %r, not %r" % (what, got, wanted))
m = data(sway["m_MuscleClip"])
clip = data(m["m_Clip"])
expect("sway type", sway["m_AnimationType"], 2)
expect("sway stop", m["m_StopTime"], 2)
expect("sway motion x slot", m["m_IndexArray"][0], 2)
expect("sway parameter curves", m["m_AdditionalCurveIndexArray"], [1])
binding = data(clip["m_Binding"])["m_ValueArray"]
expect("sway binding path", signed(binding[0]["m_TypeID"]), signed(zlib.crc32(b"Hips")))
expect("sway binding attribute", signed(binding[0]["m_ID"]), signed(zlib.crc32(b"PositionY")))
expect("sway binding parameter", signed(binding[1]["m_ID"]), signed(zlib.crc32(b"Speed")))
expect("sway value slots", [(b["m_Type"], b["m_Index"]) for b in binding], [(1, 0), (1, 1), (1, 2)])
stream = clip["m_StreamedClip"]
expect("sway curve count", stream["curveCount"], 3)
words = stream["data"]
# First frame at 0.5 keys all three curves (the parameter held at its one value); the last frame is at +inf.
expect("first frame", words[:2], [word(0.5), 3])
expect("parameter held", words[2 + 5:2 + 10], [1, 0, 0, 0, word(2.0)])
frames, i = [], 0
while i < len(words):
    frames.append(struct.unpack("<f", struct.pack("<I", words[i]))[0]); i += 2 + 5 * words[i + 1]
expect("frame times", frames, [0.5, 2.0, float("inf")])
expect("size recorded", sway["m_MuscleClipSize"] > 0, True)
d = data(data(dense["m_MuscleClip"])["m_Clip"])["m_DenseClip"]
expect("dense type", dense["m_AnimationType"], 3)
expect("dense frames", (d["m_FrameCount"], d["m_CurveCount"], d["m_SampleArray"]), (3, 1, [0, 0.5, 1]))
expect("dense muscle slot", data(dense["m_MuscleClip"])["m_IndexArray"][50], 0)
leaf = json.dumps(objects[4])
if '"m_Duration": 1.5' not in leaf: problems.append("the leaf lasts from start to stop: " + leaf[:200])
if problems: sys.exit("\n".join(problems))
CHECK
    add_to_corpus "$WORK/muscle.assets" "muscle.assets"
else
    fail "muscle clips: $(cat "$WORK/muscle.err")"
fi
description_error "bad.txt:1: 'Yaw' is not a transform attribute (PositionX ... ScaleZ)" 'object AnimationClip 1 { muscle = { curves = [ { path = "A", attribute = "Yaw", keys = [ 0 0 0 0 ] } ] } }'
description_error "bad.txt:1: keys: times and values must be finite, slopes numbers" 'object AnimationClip 1 { muscle = { curves = [ { channel = 3, keys = [ 0 0 nan 0 ] } ] } }'
description_error "bad.txt:1: keys: times must increase" 'object AnimationClip 1 { muscle = { curves = [ { channel = 3, keys = [ 1 0 0 0  1 0 0 0 ] } ] } }'
description_error "bad.txt:2: two curves drive the same value" 'object AnimationClip 1 { muscle = { curves = [ { channel = 3, keys = [ 0 0 0 0 ] }
{ channel = 3, keys = [ 0 1 0 0 ] } ] } }'
description_error "bad.txt:1: a curve drives one thing: a path with an attribute, a parameter or a channel" 'object AnimationClip 1 { muscle = { curves = [ { channel = 3, parameter = "X", keys = [ 0 0 0 0 ] } ] } }'
description_error "bad.txt:1: channel: an integer from 0 to 133 expected" 'object AnimationClip 1 { muscle = { curves = [ { channel = 134, keys = [ 0 0 0 0 ] } ] } }'
description_error "bad.txt:1: dense: more samples than a clip may hold" 'object AnimationClip 1 { muscle = { dense = 1e9 m_StopTime = 1 curves = [ { channel = 3, keys = [ 0 0 0 0 ] } ] } }'
description_error "bad.txt:1: muscle clips cannot be written in big-endian files" 'byteorder big object AnimationClip 1 { muscle = { } }'

# ---- textures: PNG files drawn here, converted, mip-mapped and written by the engine's texture code -----
"$PYTHON" - "$WORK" <<'DRAW'
import struct, sys, zlib
def png(path, w, h, pixel, gamma=None):
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                  (chunk(b'gAMA', struct.pack('>I', gamma)) if gamma else b'') +
                  chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
png(sys.argv[1] + '/checker.png', 6, 4, lambda x, y: (x * 40, y * 60, 7, 200))
png(sys.argv[1] + '/wide.png', 8, 4, lambda x, y: (x, y, 0, 255))
png(sys.argv[1] + '/solid.png', 8, 8, lambda x, y: (200, 40, 90, 128))
for f in range(6):
    png(sys.argv[1] + '/face%d.png' % f, 4, 4, lambda x, y, f=f: (f * 40, x, y, 255))
# A file gamma of 1.0: the player's decoder corrects to a screen gamma of 2.0.
png(sys.argv[1] + '/gamma.png', 2, 2, lambda x, y: (128, 64, 10, 255), gamma=100000)
DRAW
cat > "$WORK/textures.txt" <<'TEXTURES'
object Texture2D 1 { name = "Checker" png = "checker.png" format = 5 wrap = 1 filter = 2 aniso = 4 }
object Cubemap 2 { name = "Sky" faces = [ "face0.png" "face1.png" "face2.png" "face3.png" "face4.png" "face5.png" ]
  mipmaps = false readable = false }
object Texture2D 3 { name = "WideDXT1" png = "wide.png" format = 10 }
object Texture2D 4 { name = "SolidDXT5" png = "solid.png" format = 12 mipmaps = false }
object Texture2D 5 { name = "Gamma" png = "gamma.png" format = 4 mipmaps = false }
TEXTURES
if ! "$TOOL" build "$WORK/textures.txt" "$WORK/textures.assets" 2> "$WORK/textures.err" ||
    ! "$TOOL" dump --json "$WORK/textures.assets" > "$WORK/textures.json" 2>> "$WORK/textures.err"; then
    fail "textures: $(cat "$WORK/textures.err")"
else
    "$PYTHON" - "$WORK/textures.json" <<'CHECK' || fail "textures: dump checks"
import json, sys
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
def expect(actual, expected, what):
    if actual != expected:
        sys.exit("%s: expected %r, got %r" % (what, expected, actual))
checker, sky = objects[1], objects[2]
expect((checker["m_Width"], checker["m_Height"], checker["m_TextureFormat"]), (6, 4, 5), "size and format")
# ARGB32 levels 6x4, 3x2 and 1x1.
expect((checker["m_MipMap"], checker["m_CompleteImageSize"], checker["m_ImageCount"]), (True, 124, 1), "mip chain")
expect(checker["m_TextureSettings"], {"m_FilterMode": 2, "m_Aniso": 4, "m_MipBias": 0, "m_WrapMode": 1}, "sampler")
data = checker["image data"]
# Rows bottom-up: the first stored pixel is the PNG's bottom-left one (0, 180, 7, 200), alpha first.
expect(data[0:4], [200, 0, 180, 7], "first pixel")
expect(data[6 * 4 * (4 - 1):6 * 4 * (4 - 1) + 4], [200, 0, 0, 7], "first pixel of the top row")
# Level 1 pixel (0, 0): the mean of level-0 pixels (0..1, 0..1): red (0 + 40) / 2, green (180 + 120) / 2.
expect(data[96:100], [200, 20, 150, 7], "first pixel of level 1")
expect((sky["m_ImageCount"], sky["m_CompleteImageSize"], sky["m_MipMap"], sky["m_IsReadable"]), (6, 64, False, False), "cube map")
expect(sky["image data"][64 * 5:64 * 5 + 4], [200, 0, 3, 255], "face 5")
# DXT: blocks of levels 8x4 (2), 4x2, 2x1 and 1x1 (1 each) of 8 bytes; 8x8 without mips is 4 blocks of 16.
dxt1, dxt5 = objects[3], objects[4]
expect((dxt1["m_TextureFormat"], dxt1["m_CompleteImageSize"]), (10, 40), "DXT1 chain")
expect((dxt5["m_TextureFormat"], dxt5["m_CompleteImageSize"]), (12, 64), "DXT5 image")
def first_colour(block):
    c0, c1 = block[0] | block[1] << 8, block[2] | block[3] << 8
    rgb = lambda c: ((c >> 11) * 255 // 31, (c >> 5 & 63) * 255 // 63, (c & 31) * 255 // 31)
    p0, p1 = rgb(c0), rgb(c1)
    palette = [p0, p1, tuple((2 * a + b) // 3 for a, b in zip(p0, p1)), tuple((a + 2 * b) // 3 for a, b in zip(p0, p1))]
    if c0 <= c1:
        palette[2:] = [tuple((a + b) // 2 for a, b in zip(p0, p1)), (0, 0, 0)]
    return palette[block[4] & 3]
def near(actual, expected, what, tolerance=8):
    if any(abs(a - e) > tolerance for a, e in zip(actual, expected)):
        sys.exit("%s: expected about %r, got %r" % (what, expected, actual))
# The first stored pixel is the PNG's bottom-left one: (0, 3, 0) of wide.png; solid.png is (200, 40, 90), alpha 128.
near(first_colour(dxt1["image data"][0:8]), (0, 3, 0), "DXT1 first pixel")
near(first_colour(dxt5["image data"][8:16]), (200, 40, 90), "DXT5 first pixel")
a = dxt5["image data"]
alpha_index = a[2] & 7
alphas = [a[0], a[1]] + ([((7 - i) * a[0] + i * a[1] + 3) // 7 for i in range(1, 7)] if a[0] > a[1] else
                         [((5 - i) * a[0] + i * a[1] + 2) // 5 for i in range(1, 5)] + [0, 255])
near((alphas[alpha_index],), (128,), "DXT5 first alpha", 2)
# Imported as the player decodes the file: each value v/255 raised to 1/2.
near(objects[5]["image data"][0:4], (181, 128, 51, 255), "gamma-corrected pixel", 1)
CHECK
    add_to_corpus "$WORK/textures.assets" "textures.assets"
fi

# ---- fonts: a dynamic font from a font file, and a bitmap font of a few of its glyphs --------------------
FONT_FILE=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
if [ -f "$FONT_FILE" ]; then
    cat > "$WORK/fonts.txt" <<FONTS
object Font 1 { m_Name = "Dynamic" ttf = "$FONT_FILE" size = 16 }
object Font 2 { m_Name = "Bitmap" ttf = "$FONT_FILE" size = 20 characters = "AVAa" texture = @3 }
FONTS
    if ! "$TOOL" build "$WORK/fonts.txt" "$WORK/fonts.assets" 2> "$WORK/fonts.err" ||
        ! "$TOOL" dump --json "$WORK/fonts.assets" > "$WORK/fonts.json" 2>> "$WORK/fonts.err"; then
        fail "fonts: $(cat "$WORK/fonts.err")"
    else
        # The family as fc-scan reads it; the ascent and line spacing near the face's at 16 pixels.
        "$PYTHON" - "$WORK/fonts.json" "$FONT_FILE" "$(fc-scan --format '%{family[0]}' "$FONT_FILE")" <<'CHECK' || fail "fonts: dump checks"
import json, os, sys
# The font file is dumped as a string of its bytes, not all of them UTF-8.
objects = {o["pathID"]: o for o in json.load(open(sys.argv[1], errors="surrogateescape"))["objects"]}
def expect(actual, expected, what):
    if actual != expected:
        sys.exit("%s: expected %r, got %r" % (what, expected, actual))
dynamic, bitmap, texture = objects[1]["fields"], objects[2]["fields"], objects[3]
expect((dynamic["m_ConvertCase"], dynamic["m_FontSize"], dynamic["m_FontNames"]), (-2, 16, [sys.argv[3]]), "dynamic font")
expect(len(dynamic["m_FontData"].encode("utf-8", errors="surrogateescape")), os.path.getsize(sys.argv[2]),
       "the file stored whole")
expect(dynamic["m_CharacterRects"], [], "no records in a dynamic font")
if not 14 < dynamic["m_Ascent"] < 16 or not 17 < dynamic["m_LineSpacing"] < 20:
    sys.exit("ascent and line spacing at 16 pixels: %r, %r" % (dynamic["m_Ascent"], dynamic["m_LineSpacing"]))
expect((bitmap["m_ConvertCase"], len(bitmap["m_FontData"]), bitmap["m_Texture"]["m_PathID"]), (0, 0, 3), "bitmap font")
expect([r["index"] for r in bitmap["m_CharacterRects"]], [65, 86, 97], "one record a character")
expect((texture["classID"], texture["fields"]["m_TextureFormat"], texture["fields"]["m_Width"]), (28, 1, 256), "alpha texture")
a = bitmap["m_CharacterRects"][0]
if not (a["vert"]["width"] > 8 and a["vert"]["height"] < -8 and a["width"] > 8 and a["uv"]["height"] < 0):
    sys.exit("record of A: %r" % a)
pairs = {(k["first"]["first"], k["first"]["second"]): k["second"] for k in bitmap["m_KerningValues"]}
if pairs.get((65, 86), 0) >= 0:
    sys.exit("the face's kerning of A and V: %r" % pairs)
CHECK
    fi
fi
description_error "bad.txt:1: a font from a file needs a size" 'object Font 1 { ttf = "'"$FONT_FILE"'" }'
description_error "is not a scalable font with a family name" 'object Font 1 { ttf = "wide.png" size = 16 }'
description_error "a bitmap font needs characters" 'object Font 1 { ttf = "'"$FONT_FILE"'" size = 16 characters = "A" }'
# ---- terrains: a heightmap from a 16-bit greyscale PNG or a RAW file, with and without type trees, with
# splats and an alphamap --------------------------------------------------------------------------------
"$PYTHON" - "$WORK" <<'DRAW'
import struct, sys, zlib
def png(path, side, depth, colour, pixel):
    rows = b''.join(b'\x00' + b''.join(pixel(x, y) for x in range(side)) for y in range(side))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, depth, colour, 0, 0, 0)) +
                  chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
def grey16(path, side, sample):
    png(path, side, 16, 0, lambda x, y: struct.pack('>H', sample(x, y)))
# 8-bit RGBA, top row first: the left half all splat 0, the right half splat 1 with a little of splat 2.
png(sys.argv[1] + '/alpha16.png', 16, 8, 6, lambda x, y: bytes((255, 0, 0, 0) if x < 8 else (0, 200, 55, 0)))
png(sys.argv[1] + '/alpha8.png', 8, 8, 6, lambda x, y: bytes((255, 0, 0, 0)))
# PNG rows are top first: the peak at column 3 of the top row is sample (3, 32).
grey16(sys.argv[1] + '/height33.png', 33, lambda x, y: 65535 if (x, y) == (3, 0) else x * 1000)
grey16(sys.argv[1] + '/height17.png', 17, lambda x, y: 0)
grey16(sys.argv[1] + '/height34.png', 34, lambda x, y: 0)
# RAW samples run row by row from y 0: sample 40 is (7, 1).
open(sys.argv[1] + '/height33.raw', 'wb').write(b''.join(struct.pack('<H', 65535 if i == 40 else 0) for i in range(33 * 33)))
open(sys.argv[1] + '/odd.raw', 'wb').write(b'\x00' * 7)
DRAW
# Both type-tree settings are built by one folder run of the tool, as the format variants are.
for trees in yes no; do
    printf 'file "terrain-%s.assets" {\ntypetrees %s\nobject TerrainData 1 { name = "Ground"\n png = "height33.png" size = { x = 64 y = 10 z = 16 }
 splats = [ { texture = @3 } { texture = @3 normalMap = @3 tileSize = { x = 4 } tileOffset = { y = 2 } } ]
 alphamap = "alpha16.png" alphamapTexture = @4 }
object TerrainData 2 { raw = "height33.raw" }\nobject Texture2D 3 { png = "alpha8.png" }\n}\n' \
        $trees $trees
done > "$WORK/terrains.folder"
"$TOOL" folder "$WORK/terrains.folder" "$WORK" 2> "$WORK/terrains.err" || fail "terrains: build: $(cat "$WORK/terrains.err")"
for trees in yes no; do
    : > "$WORK/terrain.err"
    # Stripped, dump walks the layout the engine's TerrainData itself reads.
    if [ ! -s "$WORK/terrain-$trees.assets" ] ||
        ! "$TOOL" dump --json --no-version-check "$WORK/terrain-$trees.assets" > "$WORK/terrain.json" 2>> "$WORK/terrain.err"; then
        fail "terrain (type trees $trees): $(cat "$WORK/terrain.err")"
        continue
    fi
    "$PYTHON" - "$WORK/terrain.json" <<'CHECK' || fail "terrain (type trees $trees): dump checks"
import json, sys
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
def expect(actual, expected, what):
    if actual != expected:
        sys.exit("%s: expected %r, got %r" % (what, expected, actual))
ground, raw = objects[1], objects[2]
heightmap = ground["m_Heightmap"]
expect((ground["m_Name"], heightmap["m_Width"], heightmap["m_Height"], heightmap["m_Levels"]), ("Ground", 33, 33, 1), "grid")
expect(heightmap["m_Scale"], {"x": 2, "y": 10, "z": 0.5}, "scale of the size")
heights = heightmap["m_Heights"]  # stored x-major: sample (x, y) at x * 33 + y
expect((heights[3 * 33 + 32], heights[3 * 33 + 31], heights[5 * 33]), (32766, 1500, round(5000 * 32766 / 65535)), "samples")
expect((len(heightmap["m_PrecomputedError"]), len(heightmap["m_MinMaxPatchHeights"])), (5, 10), "patch arrays")
expect(max(heightmap["m_MinMaxPatchHeights"]), 1, "patch height ranges")
expect([i for i, h in enumerate(raw["m_Heightmap"]["m_Heights"]) if h], [7 * 33 + 1], "RAW sample")
expect(raw["m_Heightmap"]["m_Scale"], {"x": 1 / 32, "y": 1, "z": 1 / 32}, "default size")
splats = ground["m_SplatDatabase"]
here = lambda path_id: {"m_FileID": 0, "m_PathID": path_id}
expect([(s["texture"], s["normalMap"], s["tileSize"], s["tileOffset"]) for s in splats["m_Splats"]],
       [(here(3), here(0), {"x": 15, "y": 15}, {"x": 0, "y": 0}), (here(3), here(3), {"x": 4, "y": 15}, {"x": 0, "y": 2})],
       "splats")
expect((splats["m_AlphaTextures"], splats["m_AlphamapResolution"]), ([here(4)], 16), "alpha textures")
expect((raw["m_SplatDatabase"]["m_Splats"], raw["m_SplatDatabase"]["m_AlphaTextures"]), ([], []), "no splats")
alpha = objects[4]
expect((alpha["m_Name"], alpha["m_Width"], alpha["m_TextureFormat"], alpha["m_TextureSettings"]["m_WrapMode"]),
       ("SplatAlpha 0", 16, 5, 1), "alpha texture")
CHECK
    add_to_corpus "$WORK/terrain-$trees.assets" "terrain-$trees.assets"
done
description_error "bad.txt:2: a heightmap side must be 16 * 2^L + 1 samples (33, 65, 129, ...), not 17" 'object TerrainData 1 {
png = "height17.png" }'
description_error "bad.txt:1: a heightmap side must be 16 * 2^L + 1 samples (33, 65, 129, ...), not 34" 'object TerrainData 1 { png = "height34.png" }'
description_error "wide.png' is not a square 16-bit greyscale PNG" 'object TerrainData 1 { png = "wide.png" }'
description_error "odd.raw' does not hold a square of 16-bit samples" 'object TerrainData 1 { raw = "odd.raw" }'
description_error "bad.txt:1: terrains from heightmaps cannot be written in big-endian files" 'byteorder big object TerrainData 1 { raw = "height33.raw" }'
description_error "bad.txt:1: 'size' is not a terrain key, or its value does not fit it" 'object TerrainData 1 { raw = "height33.raw" size = { x = 0 } }'
description_error "bad.txt:1: an alphamap takes both 'alphamap' and 'alphamapTexture'" 'object TerrainData 1 { raw = "height33.raw" splats = [ { } ] alphamap = "alpha16.png" }'
description_error "bad.txt:2: an alphamap holds the weights of one to four splats, not 5" 'object TerrainData 1 { raw = "height33.raw" splats = [ { } { } { } { } { } ]
alphamap = "alpha16.png" alphamapTexture = @2 }'
description_error "bad.txt:1: an alphamap must be square, 16 to 2048 pixels, not 8 x 8" 'object TerrainData 1 { raw = "height33.raw" splats = [ { } ] alphamap = "alpha8.png" alphamapTexture = @2 }'
description_error "bad.txt:1: 'm_SplatDatabase.m_Splats[0]' (SplatPrototype) has no field 'tiling'" 'object TerrainData 1 { raw = "height33.raw" splats = [ { tiling = 1 } ] }'
description_error "bad.txt:1: 'alphamapTexture' is not a terrain key, or its value does not fit it" 'object TerrainData 1 { raw = "height33.raw" alphamapTexture = @1:2 }'
# ---- procedural materials: a graph compiled into a package, a material with its inputs and textures -------
cat > "$WORK/tinted.graph" <<'GRAPH'
# A horizontal gradient times noise, tinted.
input 1 $outputsize int2 6 5
input 2 $randomseed int 3
input 3 tint color4 1 0 0 1
input 4 strength float 0.5 min 0 max 1
node black constant 0 0 0 1
node white constant 1 1 1 1
node ramp gradient black white
node grain noise 4
node textured multiply ramp grain
node colour value tint
node tinted multiply textured colour
output 10 Tinted tinted
output 11 Ramp ramp usage 2
GRAPH
for order in little big; do
    printf 'byteorder %s\nobject SubstanceArchive 40 { m_Name = "Tinted" graph = "tinted.graph" }\nobject ProceduralMaterial 50 { m_Name = "Tinted" package = @40 raw = true m_Flags = 4096 }\n' \
        $order > "$WORK/procedural-$order.txt"
    if ! "$TOOL" build "$WORK/procedural-$order.txt" "$WORK/procedural-$order.assets" 2> "$WORK/procedural.err" ||
        ! "$TOOL" dump --json "$WORK/procedural-$order.assets" > "$WORK/procedural.json" 2>> "$WORK/procedural.err"; then
        fail "procedural ($order): $(cat "$WORK/procedural.err")"
        continue
    fi
    "$PYTHON" - "$WORK/procedural.json" <<'CHECK' || fail "procedural ($order): dump checks"
import json, sys
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
def expect(actual, expected, what):
    if actual != expected:
        sys.exit("%s: expected %r, got %r" % (what, expected, actual))
expect(bytes(objects[40]["m_PackageData"][:4]), b"PKIT", "package head")
material = objects[50]
expect((material["m_Width"], material["m_Height"], material["m_Flags"]), (6, 5, 4096), "size and flags")
expect([t["m_PathID"] for t in material["m_Textures"]], [51, 52], "texture path IDs")
expect(material["m_SubstancePackage"]["m_PathID"], 40, "package")
inputs = {i["name"]: i for i in material["m_Inputs"]}
expect([i["name"] for i in material["m_Inputs"]], ["$outputsize", "$randomseed", "tint", "strength"], "inputs")
expect((inputs["tint"]["internalType"], inputs["tint"]["type"], inputs["tint"]["internalIndex"]), (3, 6, 2), "tint kinds")
expect(inputs["tint"]["alteredTexturesUID"], [10], "tint alters the tinted output")
expect(inputs["$outputsize"]["alteredTexturesUID"], [10, 11], "the size alters every output")
expect(inputs["$randomseed"]["alteredTexturesUID"], [10], "the seed alters the noisy output")
expect((inputs["strength"]["flags"], inputs["strength"]["maximum"]), (0x18, 1), "a range clamps")
expect(inputs["strength"]["alteredTexturesUID"], [], "an unread input alters nothing")
tinted, ramp = objects[51], objects[52]
expect((tinted["m_Name"], tinted["m_SubstanceTextureUID"], tinted["Format"]), ("Tinted", 10 << 32 | 10, 1), "tinted texture")
expect((ramp["m_Name"], ramp["Type"], ramp["m_SubstanceMaterial"]["m_PathID"]), ("Ramp", 2, 50), "ramp texture")
# The usage mode picks the output's channel order in the player.
expect((tinted["m_LightmapFormat"], ramp["m_LightmapFormat"]), (0, 2), "usage modes")
CHECK
    add_to_corpus "$WORK/procedural-$order.assets" "procedural-$order.assets"
done
# `bake = true`: each texture carries its output, computed by the tool, as its baked data (8 x 4 with its
# chain: ARGB32 bytes for RAW, DXT5 blocks otherwise). A usage 3 output is baked in its own channel order:
# 1 - green in the colour, red in the alpha.
printf 'input 1 $outputsize int2 3 2\nnode flat constant 0.2 0.4 0.6 1\noutput 10 Flat flat\noutput 11 Normal flat usage 3\n' \
    > "$WORK/flat.graph"
for raw in true false; do
    printf 'object SubstanceArchive 40 { graph = "flat.graph" }\nobject ProceduralMaterial 50 { package = @40 raw = %s bake = true m_LoadingBehavior = 3 }\n' \
        $raw > "$WORK/baked-$raw.txt"
    if ! "$TOOL" build "$WORK/baked-$raw.txt" "$WORK/baked-$raw.assets" 2> "$WORK/baked.err" ||
        ! "$TOOL" dump --json "$WORK/baked-$raw.assets" > "$WORK/baked.json" 2>> "$WORK/baked.err"; then
        fail "baked procedural outputs (raw = $raw): $(cat "$WORK/baked.err")"
        continue
    fi
    "$PYTHON" - "$WORK/baked.json" $raw <<'CHECK' || fail "baked procedural outputs (raw = $raw): dump checks"
import json, sys
objects = {o["pathID"]: o["fields"] for o in json.load(open(sys.argv[1]))["objects"]}
texture, normal = objects[51], objects[52]
parameters = texture["m_BakedParameters"]
data = texture["m_BakedData"]
if normal["m_LightmapFormat"] != 3:
    sys.exit("the usage 3 output's usage mode is %r" % normal["m_LightmapFormat"])
if sys.argv[2] == "true":
    expected = ({"width": 8, "height": 4, "mipLevels": 4, "textureFormat": 5}, 172)
    if data[:4] != [255, 51, 102, 153] or data[-4:] != [255, 51, 102, 153]:
        sys.exit("the first and last pixels are %r and %r, not ARGB (255, 51, 102, 153)" % (data[:4], data[-4:]))
    if normal["m_BakedData"][:4] != [51, 153, 153, 153]:
        sys.exit("the usage 3 output's first pixel is %r, not ARGB (51, 153, 153, 153)" % normal["m_BakedData"][:4])
else:
    expected = ({"width": 8, "height": 4, "mipLevels": 4, "textureFormat": 12}, 80)
    if data[:2] != [255, 255]:
        sys.exit("the first DXT5 block's alpha is %r, not opaque" % data[:2])
if (parameters, len(data)) != expected:
    sys.exit("baked %r, %d bytes; expected %r, %d bytes" % (parameters, len(data), expected[0], expected[1]))
CHECK
done
printf 'input 1 size int2 6\n' > "$WORK/short.graph"
description_error "short.graph:1: input 'size' needs 2 values" 'object SubstanceArchive 1 { graph = "short.graph" }'
printf 'node a constant 0 0 0 1\nnode b multiply a c\noutput 1 out b\n' > "$WORK/unknown.graph"
description_error "unknown.graph:2: no node 'c' before this line" 'object SubstanceArchive 1 { graph = "unknown.graph" }'
description_error "bad.txt:1: cannot read" 'object SubstanceArchive 1 { graph = "missing.graph" }'
description_error "bad.txt:2: package: @1 is not a SubstanceArchive with a graph in this file" 'object Material 1 { }
object ProceduralMaterial 2 { package = @1 }'
# ---- navigation meshes: baked with Recast from a floor's box collider, a crate's and a world box, with a
# one-way off-mesh link on layer 2 from one tile into the tile diagonally next to it --------
cat > "$WORK/navmesh.txt" <<'NAVMESH'
typetrees no
object GameObject 1 { m_Name = "Floor" m_Component = [ { first = 4, second = @2 }, { first = 65, second = @3 } ] }
object Transform 2 { m_GameObject = @1 m_LocalPosition = { x = 0, y = -0.5, z = 0 } m_LocalScale = { x = 8, y = 1, z = 8 } }
object BoxCollider 3 { m_GameObject = @1 }
object GameObject 4 { m_Name = "Crate" m_Component = [ { first = 4, second = @5 }, { first = 65, second = @6 } ] }
object Transform 5 { m_GameObject = @4 m_LocalPosition.x = 2 m_LocalRotation = { x = 0, y = 0.3826834, z = 0, w = 0.9238795 } }
object BoxCollider 6 { m_GameObject = @4 m_Center.y = 0.5 }
object Transform 8 { m_LocalPosition = { x = -3, y = 0, z = -3 } }
object Transform 9 { m_LocalPosition = { x = 3, y = 0, z = 3 } }
object OffMeshLink 10 { m_Start = @8 m_End = @9 m_NavMeshLayer = 2 m_BiDirectional = false }
object NavMesh 7 { name = "Floor Mesh" geometry = [ @1 @4 ] boxes = [ { center = { x = -2 y = 0.5 z = 0 } size = { x = 1 y = 1 z = 1 } } ]
                   links = [ @10 ] radius = 0.3 cellsize = 0.25 tilesize = 16 }
NAVMESH
if ! "$TOOL" build "$WORK/navmesh.txt" "$WORK/navmesh.assets" 2> "$WORK/navmesh.err" ||
    ! "$TOOL" dump --json "$WORK/navmesh.assets" > "$WORK/navmesh.json" 2>> "$WORK/navmesh.err"; then
    fail "navigation mesh: $(cat "$WORK/navmesh.err")"
else
    "$PYTHON" - "$WORK/navmesh.json" <<'CHECK' || fail "navigation mesh: dump checks"
import json, struct, sys
objects = json.load(open(sys.argv[1]))["objects"]
mesh = [o["fields"] for o in objects if o["classID"] == 194][0]
link_ref = [o["fields"]["m_DtPolyRef"] for o in objects if o["classID"] == 191][0]
data = bytes(mesh["m_MeshData"])
magic, version, tiles = struct.unpack_from("<IiI", data)
def rounded(n):
    return (n + 3) // 4 * 4
tile_width, max_tiles = struct.unpack_from("<f", data, 24)[0], struct.unpack_from("<i", data, 32)[0]
if (mesh["m_Name"], magic, version) != ("Floor Mesh", 0x4D534554, 1):
    sys.exit("tile set header: %r %x %d" % (mesh["m_Name"], magic, version))
# 8 m of floor in 4 m tiles: two by two, each a tile of the engine's layout for the agent asked for.
if (tiles, max_tiles, round(tile_width, 3)) != (4, 4, 4.0):
    sys.exit("tiles: %d of %d, %f wide" % (tiles, max_tiles, tile_width))
offset = 40
linked = False
for _ in range(tiles):
    ref, size = struct.unpack_from("<Ii", data, offset)
    tile_magic, tile_version = struct.unpack_from("<Ii", data, offset + 8)
    radius = struct.unpack_from("<f", data, offset + 8 + 68)[0]
    if ref == 0 or (tile_magic, tile_version) != (0x444E4156, 13) or abs(radius - 0.3) > 1e-6:
        sys.exit("tile at %d: %x %d radius %f" % (offset, tile_magic, tile_version, radius))
    tile = offset + 8
    polys, verts, links, dmeshes, dverts, dtris, nodes, cons, base = struct.unpack_from("<9i", data, tile + 24)
    if cons:
        # The link's connection: the tile's last polygon, of the off-mesh type on layer 2, one way, its
        # end in the tile at +x +z (direction 1); the link object names that polygon.
        poly = tile + 104 + rounded(verts * 12) + 36 * (polys - 1)
        at = tile + 104 + rounded(verts * 12) + rounded(polys * 36) + rounded(links * 12) + rounded(dmeshes * 12)
        at += rounded(dverts * 12) + rounded(dtris * 8) + rounded(nodes * 16)
        start_x, end_x, con_radius = struct.unpack_from("<f", data, at)[0], struct.unpack_from("<f", data, at + 12)[0], struct.unpack_from("<f", data, at + 24)[0]
        index, flags, side = struct.unpack_from("<HBB", data, at + 32)
        if (cons, base, index, data[poly + 33], flags, side, link_ref) != (1, polys - 1, polys - 1, 0x42, 0, 1, ref | index) or \
                (round(start_x, 3), round(end_x, 3), round(con_radius, 3)) != (-3, 3, 0.3):
            sys.exit("link: %r" % ((cons, base, index, data[poly + 33], flags, side, link_ref, ref, start_x, end_x, con_radius),))
        linked = True
    offset += 8 + size
if not linked:
    sys.exit("no tile holds the link's connection")
if offset != len(data):
    sys.exit("the tiles end at %d of %d" % (offset, len(data)))
CHECK
    add_to_corpus "$WORK/navmesh.assets" "navmesh.assets"
    # The same tile set in the other byte order, stored as it is in a big-endian file, which the reader
    # converts back: the fuzzers' seed of that path. Every section must end where the next begins.
    "$PYTHON" - "$WORK/navmesh.json" "$WORK/navmesh-big.bin" <<'SWAP' || fail "navigation mesh: byte-order swap"
import json, struct, sys
mesh = [o["fields"] for o in json.load(open(sys.argv[1]))["objects"] if o["classID"] == 194][0]
data = bytearray(mesh["m_MeshData"])
def swap(offset, size, count=1):
    for i in range(count):
        at = offset + i * size
        data[at:at + size] = data[at:at + size][::-1]
def rounded(n):
    return (n + 3) // 4 * 4
tiles = struct.unpack_from("<i", data, 8)[0]
swap(0, 4, 10)
offset = 40
for _ in range(tiles):
    size = struct.unpack_from("<i", data, offset + 4)[0]
    swap(offset, 4, 2)
    tile = offset + 8
    counts = struct.unpack_from("<26i", data, tile)
    polys, verts, links, dmeshes, dverts, dtris, nodes, cons = counts[6:14]
    swap(tile, 4, 26)
    at = tile + 104
    swap(at, 4, verts * 3); at += rounded(verts * 12)
    for p in range(polys):
        swap(at + 36 * p + 4, 2, 12); swap(at + 36 * p + 28, 4)
    at += rounded(polys * 36) + rounded(links * 12)
    for d in range(dmeshes):
        swap(at + 12 * d, 4, 2); swap(at + 12 * d + 8, 2, 2)
    at += rounded(dmeshes * 12)
    swap(at, 4, dverts * 3); at += rounded(dverts * 12)
    swap(at, 2, dtris * 4); at += rounded(dtris * 8)
    for n in range(nodes):
        swap(at + 16 * n, 2, 6); swap(at + 16 * n + 12, 4)
    at += rounded(nodes * 16)
    for c in range(cons):
        swap(at + 40 * c, 4, 8); swap(at + 40 * c + 32, 2); swap(at + 40 * c + 36, 4)
    at += rounded(cons * 40)
    if at != tile + size:
        sys.exit("tile sections end at %d, the tile at %d" % (at, tile + size))
    offset = tile + size
open(sys.argv[2], "wb").write(bytes(data))
SWAP
    printf 'byteorder big\nobject NavMesh 1 { m_Name = "Floor Mesh" m_MeshData = file "navmesh-big.bin" }\n' > "$WORK/navmesh-big.txt"
    if "$TOOL" build "$WORK/navmesh-big.txt" "$WORK/navmesh-big.assets" 2> "$WORK/navmesh.err"; then
        add_to_corpus "$WORK/navmesh-big.assets" "navmesh-big.assets"
    else
        fail "navigation mesh (big-endian file): $(cat "$WORK/navmesh.err")"
    fi
fi
description_error "bad.txt:1: navigation meshes cannot be baked into big-endian files" 'byteorder big object NavMesh 1 { boxes = [ { size = { x = 4 y = 1 z = 4 } } ] }'
description_error "bad.txt:2: 'slope' is not a navigation bake key, or its value does not fit it" 'object NavMesh 1 { boxes = [ { size = { x = 4 y = 1 z = 4 } } ]
slope = 91 }'
description_error "bad.txt:1: 'geometry' names no game object of this data folder's files" 'object Transform 2 { } object NavMesh 1 { geometry = [ @2 ] }'
description_error "bad.txt:1: game object 2 has no box collider and no mesh of this file to bake" 'object GameObject 2 { } object NavMesh 1 { geometry = [ @2 ] }'
description_error "bad.txt:1: a box is { center = { x y z } size = { x y z } } of finite numbers" 'object NavMesh 1 { boxes = [ { size = { x = nan } } ] }'
description_error "bad.txt:2: the geometry has a vertex that is not finite" 'object GameObject 1 { m_Component = [ { first = 4, second = @2 }, { first = 65, second = @3 } ] } object Transform 2 { m_GameObject = @1 m_LocalPosition.x = nan } object BoxCollider 3 { m_GameObject = @1 }
object NavMesh 4 { geometry = [ @1 ] }'
description_error "bad.txt:1: the geometry spans more than 1048576 cells; raise the cell size" 'object NavMesh 1 { boxes = [ { size = { x = 4 y = 1 z = 4 } } { center = { x = 1e30 y = 0 z = 0 } } ] }'
description_error "bad.txt:1: 'links' names no OffMeshLink of this data folder's files" 'object Transform 2 { } object NavMesh 1 { boxes = [ { size = { x = 4 y = 1 z = 4 } } ] links = [ @2 ] }'
description_error "bad.txt:2: off-mesh link 2: m_Start and m_End name no transforms of its file" 'object Transform 3 { } object OffMeshLink 2 { m_Start = @3 }
object NavMesh 1 { boxes = [ { size = { x = 4 y = 1 z = 4 } } ] links = [ @2 ] }'
# 4 m tiles over 20 m of floor: a link from x = -8 to 8 would end four tiles away, where no connection reaches.
description_error "bad.txt:2: an off-mesh link ends more than one tile away from its start; raise the tile size" 'object Transform 3 { m_LocalPosition.x = -8 } object Transform 4 { m_LocalPosition.x = 8 } object OffMeshLink 2 { m_Start = @3 m_End = @4 }
object NavMesh 1 { boxes = [ { center = { y = -0.5 } size = { x = 20 y = 1 z = 4 } } ] links = [ @2 ] cellsize = 0.25 tilesize = 16 }'
# A box too small for the agent to stand on leaves nothing walkable.
description_error "bad.txt:1: the geometry has no surface an agent can walk on" 'object NavMesh 1 { boxes = [ { size = { x = 0.2 y = 1 z = 0.2 } } ] }'
# ---- light probes: the cells script's text (scipy), every probe taking the coefficients, in both byte orders
"$PYTHON" "$HERE/../../lightprobes/light_probe_cells.py" --positions "0,0,0;1,0,0;0,1,0;0,0,1" > "$WORK/cells.txt" ||
    fail "light probes: the cells script failed"
# Both byte orders are built by one folder run of the tool.
for order in little big; do
    printf 'file "probes-%s.assets" {\nbyteorder %s\nobject LightProbes 1 { name = "Red" cells = "cells.txt" coefficients = [ 2 0 0 %s ] }\n}\n' \
        $order $order "$(printf '0 %.0s' $(seq 24))"
done > "$WORK/probes.folder"
"$TOOL" folder "$WORK/probes.folder" "$WORK" 2> "$WORK/probes.build.err" || fail "light probes: build: $(cat "$WORK/probes.build.err")"
for order in little big; do
    : > "$WORK/probes.err"
    if [ ! -s "$WORK/probes-$order.assets" ] ||
        ! "$TOOL" dump --json "$WORK/probes-$order.assets" > "$WORK/probes.json" 2>> "$WORK/probes.err"; then
        fail "light probes ($order): $(cat "$WORK/probes.err")"
        continue
    fi
    "$PYTHON" - "$WORK/probes.json" <<'CHECK' || fail "light probes ($order): dump checks"
import json, sys
probes = json.load(open(sys.argv[1]))["objects"][0]["fields"]
counts = [len(probes[k]) for k in ("bakedPositions", "bakedCoefficients", "tetrahedra", "hullRays")]
if probes["m_Name"] != "Red" or counts != [4, 4, 5, 4]:
    sys.exit("name and counts: %r %r" % (probes["m_Name"], counts))
sh = [list(c.values()) for c in probes["bakedCoefficients"]]
if any(c != [2.0] + [0.0] * 26 for c in sh) or probes["bakedPositions"][1] != {"x": 1.0, "y": 0.0, "z": 0.0}:
    sys.exit("coefficients and positions: %r %r" % (sh[0], probes["bakedPositions"][1]))
CHECK
done
# A cell whose neighbour lies past the cells fails the check a load makes.
sed 's/^3 2 1 0 1 2 3 4 /3 2 1 0 1 2 3 9 /' "$WORK/cells.txt" > "$WORK/badcells.txt"
description_error "bad.txt:1: the light probes' cells do not fit their probes" 'object LightProbes 1 { cells = "badcells.txt" }'
description_error "holds no light-probe cells" 'object LightProbes 1 { cells = "wide.png" }'
printf 'probes 2000000000\n0 0 0\n' > "$WORK/hugecells.txt"
description_error "holds no light-probe cells" 'object LightProbes 1 { cells = "hugecells.txt" }'
description_error "bad.txt:2: 'coefficients' is not a light-probe key" 'object LightProbes 1 { cells = "cells.txt"
coefficients = [ 1 2 3 ] }'
printf 'not a png' > "$WORK/notpng.png"
description_error "bad.txt:1: cannot read" 'object Texture2D 1 { png = "missing.png" }'
description_error "is not a readable PNG" 'object Texture2D 1 { png = "notpng.png" }'
description_error "bad.txt:2: 'format' is not a texture key, or its value does not fit it" 'object Texture2D 1 { png = "wide.png"
format = 11 }'
description_error "bad.txt:1: cube-map faces must be square powers of two, not 8 x 4" 'object Cubemap 1 { faces = [ "wide.png" "wide.png" "wide.png" "wide.png" "wide.png" "wide.png" ] }'
description_error "bad.txt:1: a cube map takes 'faces' of six PNG files" 'object Cubemap 1 { faces = [ "face0.png" ] }'
description_error "textures cannot be written in big-endian files" 'byteorder big
object Texture2D 1 { png = "wide.png" }'

# ---- damaged files: the reader's message, a non-zero exit, no crash -------------------------------------
# $1 file, $2 expected message part ("" for none), $3 name.
damaged() {
    "$TOOL" dump --json "$1" > "$WORK/damaged.json" 2> "$WORK/damaged.err"
    status=$?
    # A sanitizer's report also exits with 1, so its text is looked for as well.
    if [ $status -eq 0 ] || [ $status -ge 2 ] || grep -q "Sanitizer\|runtime error:" "$WORK/damaged.err"; then
        fail "$3: dump exited with $status: $(cat "$WORK/damaged.err")"
    elif [ -n "$2" ] && ! grep -qF -- "$2" "$WORK/damaged.err"; then
        fail "$3: expected '$2' in: $(cat "$WORK/damaged.err")"
    fi
    [ ! -e "$1" ] || add_to_corpus "$1" "damaged-$3"
}

good="$WORK/v9-little-trees-yes.assets"
if [ -e "$good" ]; then
    "$PYTHON" - "$good" "$WORK" <<'PYTHON'
import struct, sys
good, work = sys.argv[1], sys.argv[2]
data = bytearray(open(good, "rb").read())

def write(name, content):
    open(work + "/" + name, "wb").write(bytes(content))

write("truncated-header", data[:19])
write("truncated-half", data[: len(data) // 2])
# The metadata block ends inside the first type tree.
short = bytearray(data)
short[0:4] = struct.pack(">I", 40)
write("metadata-ends-early", short)
# Target platform (after the version text "4.1.3f3\0" at offset 20) set to one this build refuses.
platform = bytearray(data)
platform[28:32] = struct.pack("<i", 99)
write("foreign-platform", platform)
# The name's length word of the game object says far more bytes than the object holds.
name = bytearray(data)
at = name.find(b'Player "one"')
name[at - 4:at] = struct.pack("<i", 0x7FFFFFF0)
write("huge-string-length", name)
PYTHON
    damaged "$WORK/truncated-header" "is not a serialized file this engine can read" truncated-header
    damaged "$WORK/truncated-half" "is not a serialized file this engine can read" truncated-half
    damaged "$WORK/metadata-ends-early" "because it is corrupted." metadata-ends-early
    damaged "$WORK/foreign-platform" "File's Build target is: 99" foreign-platform
    damaged "$WORK/huge-string-length" "does not fit in the bytes left" huge-string-length
    grep -q '"m_Name": "Player' "$WORK/damaged.json" && fail "huge-string-length: the damaged name was printed"
    damaged "$WORK/no-such-file" "cannot open" missing-file
fi

# A stripped file must carry this build's version text; the reader refuses another one.
describe 9 little no | sed 's/^engineversion .*/engineversion "4.1.3f3\\n2"/' > "$WORK/stripped-other.txt"
"$TOOL" build "$WORK/stripped-other.txt" "$WORK/stripped-other.assets" || fail "stripped-other: build"
damaged "$WORK/stripped-other.assets" "Invalid serialized file version." stripped-other-version

# ---- data folders: inline files and copies; names stay inside the folder; errors name the line -----------
echo "copied bytes" > "$WORK/payload.bin"
cat > "$WORK/game.folder" <<'FOLDER'
# a data folder
file "mainData" {
    object GameObject 1 { m_Name = "Main {braces} # not a comment" }   # a comment } with a brace
}
file "sub/level0" { object Transform 2 { } }
copy "Managed/payload.bin" "${PAYLOAD}"
# Generated data from the build folder: a clip's bytes read from a file named by a definition.
file "sharedassets0.assets" {
    object AudioClip 1 { m_Name = "${CLIP_NAME}" m_AudioData = file "${CLIP_BYTES}" }   # "${NOT_IN_A_COMMENT}"
}
FOLDER
printf 'RIFF\000\001"\\\377' > "$WORK/clip \"bytes\".bin"
if "$TOOL" folder "$WORK/game.folder" "$WORK/folder-out" PAYLOAD=payload.bin CLIP_NAME='Tone "A"' \
    CLIP_BYTES="$WORK/clip \"bytes\".bin" 2> "$WORK/folder.err"; then
    "$TOOL" dump "$WORK/folder-out/mainData" 2>&1 | grep -qF 'Main {braces} # not a comment' || fail "folder: mainData"
    "$TOOL" dump "$WORK/folder-out/sub/level0" > /dev/null 2>&1 || fail "folder: sub/level0"
    cmp -s "$WORK/payload.bin" "$WORK/folder-out/Managed/payload.bin" || fail "folder: the copy differs"
    "$TOOL" dump --json "$WORK/folder-out/sharedassets0.assets" > "$WORK/clip.json" 2>> "$WORK/folder.err" &&
        "$PYTHON" - "$WORK/clip.json" "$WORK/clip \"bytes\".bin" <<'CHECK' || fail "folder: the clip's bytes from a defined path"
import json, sys
clip = json.load(open(sys.argv[1]))["objects"][0]["fields"]
if clip["m_Name"] != 'Tone "A"' or bytes(clip["m_AudioData"]) != open(sys.argv[2], "rb").read():
    sys.exit("got %r, %r" % (clip["m_Name"], clip["m_AudioData"]))
CHECK
else
    fail "folder: $(cat "$WORK/folder.err")"
fi
folder_error() {
    expected=$1
    printf '%s\n' "$2" > "$WORK/bad.folder"
    rm -rf "$WORK/bad-out"
    if "$TOOL" folder "$WORK/bad.folder" "$WORK/bad-out" 2> "$WORK/bad.err"; then
        fail "folder description '$2' was accepted"
    elif ! grep -qF -- "$expected" "$WORK/bad.err"; then
        fail "folder description '$2': expected '$expected' in: $(cat "$WORK/bad.err")"
    fi
}
folder_error "bad.folder:1: '../outside' is not a relative path inside the data folder" 'file "../outside" { }'
folder_error "'/etc/x' is not a relative path" 'copy "/etc/x" "payload.bin"'
folder_error "bad.folder:2: 'X' is not defined" '
copy "a" "${X}"'
folder_error "bad.folder:3: GameObject has no field 'm_Nope'" 'file "mainData" {

object GameObject 1 { m_Nope = 1 } }'
folder_error "bad.folder:3: 'UNDEFINED' is not defined" 'file "mainData" {
object GameObject 1 { m_Name = "fine" }
object AudioClip 2 { m_AudioData = file "${UNDEFINED}/tone.ogg" } }'
folder_error "'mainData' is written twice" 'file "mainData" { } file "mainData" { }'
folder_error "'{' not closed" 'file "mainData" { object GameObject 1 {'
folder_error "'file', 'bundle' or 'copy' expected" 'folder "x"'
folder_error "'compression zip': member" 'bundle "b" compression zip { object Material 2 { m_Name = "m" } }'
folder_error "'format 4': member" 'bundle "b" format 4 { object Material 2 { m_Name = "m" } }'
folder_error "the bundle offers no asset" 'bundle "b" { object Material 2 { } }'
folder_error "path ID 1 is the bundle's own object" 'bundle "b" { object Material 1 { m_Name = "m" } }'

# ---- a folder run is all or nothing ------------------------------------------------------------------------
# A run that fails leaves the work folder as it was: no target, no parent folder and no stage made, an earlier
# folder (holding files of others too) untouched. A good run replaces the files it names and keeps the rest.
A="$WORK/atomic"
mkdir -p "$A"
folder_state() {
    find "$1" | sort | while IFS= read -r path; do
        if [ -f "$path" ]; then echo "$path $(cksum < "$path")"; else echo "$path/"; fi
    done
}
printf 'file "mainData" { object GameObject 1 { m_Name = "%s" } }\nfile "sub/level0" { object Transform 2 { } }\n' Old \
    > "$A/old.folder"
sed 's/Old/New/' "$A/old.folder" > "$A/new.folder"
{ cat "$A/new.folder"; echo 'copy "Managed/more.bin" "no-such.bin"'; } > "$A/missing.folder"
"$TOOL" folder "$A/old.folder" "$A/earlier" 2> "$WORK/atomic.err" || fail "all or nothing: $(cat "$WORK/atomic.err")"
mkdir -p "$A/earlier/Mono" "$A/blocked/mainData"
echo "the runtime" > "$A/earlier/Mono/runtime.bin"
echo "a file" > "$A/plain"
while IFS='|' read -r target description expected; do
    before=$(folder_state "$A")
    if "$TOOL" folder "$A/$description" "$A/$target" 2> "$WORK/atomic.err"; then
        fail "all or nothing: $description into $target succeeded"
    elif ! grep -qF -- "$expected" "$WORK/atomic.err"; then
        fail "all or nothing: $description into $target: expected '$expected' in: $(cat "$WORK/atomic.err")"
    fi
    [ "$(folder_state "$A")" = "$before" ] ||
        fail "all or nothing: $description into $target changed the folder to: $(folder_state "$A")"
done <<'CASES'
earlier|missing.folder|no-such.bin'
fresh|missing.folder|no-such.bin'
p1/p2/out|missing.folder|no-such.bin'
plain|new.folder|atomic/plain' is not a folder
blocked|new.folder|atomic/blocked/mainData': it is a folder
CASES
# An empty OUTFOLDER names no folder (its files would have gone to the root).
"$TOOL" folder "$A/new.folder" "" 2> "$WORK/atomic.err" && fail "all or nothing: an empty folder name was taken"
grep -qF "'' names no folder" "$WORK/atomic.err" || fail "all or nothing: empty folder name: $(cat "$WORK/atomic.err")"
if ! "$TOOL" folder "$A/new.folder" "$A/earlier" 2> "$WORK/atomic.err" ||
    ! "$TOOL" folder "$A/new.folder" "$A/p1/p2/out" 2>> "$WORK/atomic.err"; then
    fail "all or nothing: a good run: $(cat "$WORK/atomic.err")"
else
    for target in earlier p1/p2/out; do
        "$TOOL" dump "$A/$target/mainData" 2>&1 | grep -qF '"New"' || fail "all or nothing: $target/mainData not replaced"
        [ -f "$A/$target/sub/level0" ] || fail "all or nothing: $target/sub/level0 missing"
    done
    [ "$(cat "$A/earlier/Mono/runtime.bin")" = "the runtime" ] || fail "all or nothing: a file of others went"
fi
ls -A "$A" "$A/p1/p2" | grep -F assettool- && fail "all or nothing: a stage was left"
# Stopped while it writes (it waits for the pipe it copies), the run takes its stage away and ends by the signal.
mkfifo "$A/slow.fifo"
printf 'file "mainData" { object GameObject 1 { } }\ncopy "slow.bin" "slow.fifo"\n' > "$A/slow.folder"
before=$(folder_state "$A")
"$TOOL" folder "$A/slow.folder" "$A/stopped" 2> "$WORK/atomic.err" &
tool=$!
for _ in $(seq 300); do
    ls "$A"/.stopped.assettool-*/mainData > /dev/null 2>&1 && break
    sleep 0.1
done
kill -TERM $tool
(exec 3> "$A/slow.fifo") &
writer=$!
wait $tool
status=$?
kill $writer 2> /dev/null
[ $status -eq 143 ] || fail "all or nothing: stopped by SIGTERM, exit status $status: $(cat "$WORK/atomic.err")"
[ "$(folder_state "$A")" = "$before" ] || fail "all or nothing: stopped by SIGTERM, left: $(ls -A "$A")"

# ---- broken folder descriptions: refused with the file and line of the fault, and nothing written -------
# A reference must lead to an object of a class its field can hold: of its own file, of a file the folder writes or copies (the built-in
# resources are the folder's "Resources/zelta default resources"), or at least to one of the file's
# externals. Each case below: the expected message, then the description, up to a line "====".
echo 'object Material 10202 { }' > "$WORK/builtin.txt"
"$TOOL" build "$WORK/builtin.txt" "$WORK/builtin.assets" 2> "$WORK/builtin.err" || fail "built-in stand-in: $(cat "$WORK/builtin.err")"
broken_case=0
check_broken_folder() {
    broken_case=$((broken_case + 1))
    rm -rf "$WORK/g-out"
    if "$TOOL" folder "$WORK/g.folder" "$WORK/g-out" > /dev/null 2> "$WORK/g.err"; then
        fail "broken folder $broken_case ('$1') was accepted"
    elif grep -q "Sanitizer\|runtime error:" "$WORK/g.err" || ! grep -qF -- "$1" "$WORK/g.err"; then
        fail "broken folder $broken_case: expected '$1' in: $(cat "$WORK/g.err")"
    elif [ -e "$WORK/g-out" ]; then
        fail "broken folder $broken_case ('$1') wrote into its folder"
    fi
}
expected=""
while IFS= read -r line; do
    if [ -z "$expected" ]; then
        expected=$line
        : > "$WORK/g.folder"
    elif [ "$line" = "====" ]; then
        check_broken_folder "$expected"
        expected=""
    else
        printf '%s\n' "$line" >> "$WORK/g.folder"
    fi
done <<'BROKEN'
g.folder:3: @2:30: this file has 1 external reference(s), no file 2
file "mainData" {
    external "sharedassets0.assets" type 0 guid "00000000000000000000000000000000"
    object TextMesh 1 { m_Font = @2:30 }
}
file "sharedassets0.assets" { object Font 30 { } }
====
g.folder:2: @-1:3: this file has 0 external reference(s), no file -1
file "mainData" { object GameObject 3 { } object Transform 4 { m_GameObject = @3
    m_Father = @-1:3 } }
====
g.folder:2: @99: this file has no object 99
file "mainData" {
    object Transform 2 { m_GameObject = @99 m_Father = @0 }
}
====
g.folder:5: @1:31: 'sharedassets0.assets' has no object 31
file "mainData" {
    external "sharedassets0.assets" type 0 guid "00000000000000000000000000000000"
    object TextMesh 1 { m_Font = @1:30 }
    object MeshRenderer 2 {
        m_Materials = [ @1:31 ] }
}
file "sharedassets0.assets" { object Font 30 { } }
====
g.folder:2: @1:10103: 'library/zelta default resources' has no object 10103
file "mainData" { external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"
    object TextMesh 1 { m_Font = @1:10102 } object MeshRenderer 2 { m_Materials = [ @1:10103 ] }
}
file "Resources/zelta default resources" { object Font 10102 { } }
====
g.folder:2: @1:99999: 'library/zelta default resources' has no object 99999
file "mainData" { external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"
    object MeshRenderer 1 { m_Materials = [ @1:10202 ] } object MeshFilter 2 { m_Mesh = @1:99999 } }
copy "Resources/zelta default resources" "builtin.assets"
====
g.folder:2: @5: this file has no object 5
bundle "Bundles/b" {
    object Material 2 { m_Name = "m" m_Shader = @5 }
}
====
g.folder:3: @2: 'm_Mesh' refers to class Mesh, but the object is of class Material
file "mainData" {
    object Material 2 { }
    object MeshFilter 1 { m_Mesh = @2 } }
====
g.folder:3: @1:30: 'm_Font' refers to class Font, but the object is of class Material
file "mainData" {
    external "sharedassets0.assets" type 0 guid "00000000000000000000000000000000"
    object TextMesh 1 { m_Font = @1:30 } }
file "sharedassets0.assets" { object Material 30 { } }
====
g.folder:2: @1:10202: 'm_Mesh' refers to class Mesh, but the object is of class Material
file "mainData" { external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"
    object MeshFilter 1 { m_Mesh = @1:10202 } }
copy "Resources/zelta default resources" "builtin.assets"
====
g.folder:3: string not closed on its line
file "mainData" {
    object Camera 1 {
        "field of view = 45 }
}
====
BROKEN
# The built-in resources a game copies into its folder before the run (as the guide does) are read too.
mkdir -p "$WORK/copied-first/Resources" && cp "$WORK/builtin.assets" "$WORK/copied-first/Resources/zelta default resources"
for material in 10202 99999; do
    printf 'file "mainData" { external "library/zelta default resources" type 0 guid "00000000000000000000000000000000"\n%s\n}\n' \
        "object MeshRenderer 1 { m_Materials = [ @1:$material ] }" > "$WORK/copied-first.folder"
    "$TOOL" folder "$WORK/copied-first.folder" "$WORK/copied-first" > /dev/null 2> "$WORK/copied-first.err"
    echo "$material $? $(cat "$WORK/copied-first.err")"
done > "$WORK/copied-first.out"
printf '%s\n' "10202 0 " "99999 1 $WORK/copied-first.folder:2: @1:99999: 'library/zelta default resources' has no object 99999" |
    cmp -s - "$WORK/copied-first.out" || fail "built-in resources already in the folder: $(cat "$WORK/copied-first.out")"
# The same references are written as given when a test asks for a dangling one.
printf 'file "mainData" { object Transform 2 { m_GameObject = @99 m_Father = @3:1 } }\n' > "$WORK/dangling.folder"
"$TOOL" folder --allow-dangling-references "$WORK/dangling.folder" "$WORK/dangling-out" 2> "$WORK/dangling.err" &&
    "$TOOL" dump "$WORK/dangling-out/mainData" > /dev/null 2>> "$WORK/dangling.err" ||
    fail "--allow-dangling-references: $(cat "$WORK/dangling.err")"
# A command the tool does not know is named, not only answered with the usage.
"$TOOL" frobnicate > /dev/null 2> "$WORK/command.err" && fail "an unknown command exited 0"
grep -qF "unknown command 'frobnicate'" "$WORK/command.err" || fail "unknown command: $(cat "$WORK/command.err")"
# A stored bundle of format 1: its signature, and the CRC-32 printed of its one member.
printf 'bundle "Bundles/stored" member "CAB-stored" compression none format 1 { object Material 2 { m_Name = "Stored" } }\n' \
    > "$WORK/bundle.folder"
if ! "$TOOL" folder "$WORK/bundle.folder" "$WORK/bundle-out" > "$WORK/bundle.out" 2> "$WORK/bundle.err"; then
    fail "stored bundle: $(cat "$WORK/bundle.err")"
else
    [ "$(head -c 8 "$WORK/bundle-out/Bundles/stored")" = "ZeltaRaw" ] || fail "stored bundle: not a ZeltaRaw file"
    grep -qE "Bundles/stored: members' CRC-32 [0-9]+ \(0x[0-9a-f]{8}\)" "$WORK/bundle.out" ||
        fail "stored bundle: no CRC-32 printed: $(cat "$WORK/bundle.out")"
fi

# dump reads bundles: a compressed one with two assets as JSON (header, directory, the member's objects
# and the CRC-32 the build printed), the stored one as text, and cut or damaged ones refused.
printf 'bundle "web" member "CAB-web" { object Material 2 { m_Name = "Web" } object Material 3 { m_Name = "Other" } }\n' \
    > "$WORK/webbundle.folder"
if ! "$TOOL" folder "$WORK/webbundle.folder" "$WORK/webbundle-out" > "$WORK/webbundle.out" 2> "$WORK/bundle.err" ||
    ! "$TOOL" dump --json "$WORK/webbundle-out/web" > "$WORK/webbundle.json" 2>> "$WORK/bundle.err"; then
    fail "compressed bundle dump: $(cat "$WORK/bundle.err")"
else
    crc=$(sed -n "s/.*members' CRC-32 \([0-9]*\) .*/\1/p" "$WORK/webbundle.out")
    summary=$("$PYTHON" -c 'import json, sys
d = json.load(open(sys.argv[1]))
b = d["bundle"]
print(b["signature"], b["formatVersion"], b["completeFileSize"] == int(sys.argv[2]), b["crc32"],
      [(m["name"], m["start"] + m["size"] == b["archiveSize"],
        [(o["className"], o["pathID"], o["fields"].get("m_Name")) for o in m["file"]["objects"]]) for m in d["members"]])' \
        "$WORK/webbundle.json" "$(wc -c < "$WORK/webbundle-out/web" | tr -d ' ')")
    [ "$summary" = "ZeltaWeb 3 True $crc [('CAB-web', True, [('AssetBundle', 1, 'CAB-web'), ('Material', 2, 'Web'), ('Material', 3, 'Other')])]" ] ||
        fail "compressed bundle dump: $summary"
fi
if ! "$TOOL" dump "$WORK/bundle-out/Bundles/stored" > "$WORK/bundle.txt" 2> "$WORK/bundle.err"; then
    fail "stored bundle dump: $(cat "$WORK/bundle.err")"
else
    for line in "signature: ZeltaRaw" "format version: 1" "members' CRC-32: $(sed -n "s/.*members' CRC-32 //p" "$WORK/bundle.out")" \
        'member 1: "CAB-stored"' "object 2: class 21 Material"; do
        grep -qF "$line" "$WORK/bundle.txt" || fail "stored bundle dump lacks '$line'"
    done
fi
head -c 100 "$WORK/webbundle-out/web" > "$WORK/cut-bundle"
head -c 70 "$WORK/webbundle-out/web" > "$WORK/short-lzma-bundle"
"$PYTHON" -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read())
d[80] ^= 0xFF
open(sys.argv[2], "wb").write(d)' "$WORK/webbundle-out/web" "$WORK/damaged-bundle"
for damaged in "cut-bundle:the body gives " "short-lzma-bundle:LZMA header to short, got 6, needed 13" \
    "damaged-bundle:"; do
    name=${damaged%%:*}
    "$TOOL" dump "$WORK/$name" > /dev/null 2> "$WORK/bundle.err"
    status=$?
    [ $status -eq 1 ] && grep -qF "${damaged#*:}" "$WORK/bundle.err" ||
        fail "$name: exit $status, $(cat "$WORK/bundle.err")"
done

# ---- occlusion data: rooms baked into a file that scene settings carry --------------------------------
cat > "$WORK/rooms.txt" <<'ROOMS'
room 0 0 0 10 4 10
room 10 0 0 20 4 10
doorway 0 1 door 1
object 0 2 0 2 3 1 3
ROOMS
if ! "$TOOL" occlusion "$WORK/rooms.txt" "$WORK/rooms.pvs" 2> "$WORK/rooms.err"; then
    fail "occlusion rooms: $(cat "$WORK/rooms.err")"
fi
cat > "$WORK/rooms.description" <<'DESCRIPTION'
object SceneSettings 1 { m_PVSData = file "rooms.pvs" m_QueryMode = 1 }
DESCRIPTION
if ! "$TOOL" build "$WORK/rooms.description" "$WORK/rooms.assets" 2> "$WORK/rooms.err" ||
    ! "$TOOL" dump --json "$WORK/rooms.assets" > "$WORK/rooms.json" 2>> "$WORK/rooms.err"; then
    fail "scene settings with occlusion data: $(cat "$WORK/rooms.err")"
elif [ "$("$PYTHON" -c 'import json, sys; d = json.load(open(sys.argv[1])); print(len(d["objects"][0]["fields"]["m_PVSData"]))' \
        "$WORK/rooms.json")" != "$(wc -c < "$WORK/rooms.pvs" | tr -d ' ')" ]; then
    fail "scene settings do not carry the whole occlusion data"
fi
printf 'room 0 0 0 1 1 1\ndoorway 0 2\n' > "$WORK/bad-rooms.txt"
if "$TOOL" occlusion "$WORK/bad-rooms.txt" "$WORK/bad-rooms.pvs" 2> "$WORK/rooms.err" ||
    ! grep -qF "a doorway names a room that does not exist" "$WORK/rooms.err" || [ -e "$WORK/bad-rooms.pvs" ]; then
    fail "a doorway to a missing room was baked: $(cat "$WORK/rooms.err")"
fi

# A movie of the sample game's pictures and a second of a 16-bit mono tone: ogginfo reads both streams
# without a complaint, with the pictures' length as its DURATION.
"$PYTHON" "$HERE/../../../SampleGame/Movie/DrawMovieFrames.py" "$WORK/movieframes" &&
    "$PYTHON" - "$WORK/movietone.wav" <<'TONE' || fail "the movie's pictures or tone could not be made"
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(22050)
    out.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / 22050)))
                             for i in range(22050)))
TONE
if ! "$TOOL" movie "$WORK/movie.ogg" 8 "$WORK/movietone.wav" "$WORK"/movieframes/Frame*.png 2> "$WORK/movie.err"; then
    fail "the movie was not encoded: $(cat "$WORK/movie.err")"
elif ! ogginfo "$WORK/movie.ogg" > "$WORK/movie.info" 2>&1 || grep -qiE "warning|error" "$WORK/movie.info" ||
    ! grep -q "type theora" "$WORK/movie.info" || ! grep -q "type vorbis" "$WORK/movie.info" ||
    ! grep -q "DURATION=1.5" "$WORK/movie.info"; then
    fail "ogginfo does not accept the tool's movie: $(cat "$WORK/movie.info")"
fi

if [ $FAILURES -ne 0 ]; then
    echo "$FAILURES assettool check(s) failed"
    exit 1
fi
echo "assettool: all checks passed"
