#!/usr/bin/env python3
"""The layer check on small fixture trees: it passes where includes point down, and fails, naming the
file and the include, where one reaches up or an area is in no layer, and where the README's table of
layers differs from the layers file. With a build folder, on small CMake projects configured here: it
fails where a library spans two layers, links upward or in a circle, or a test links above what it tests."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(os.path.dirname(HERE), "check_layers.py")
PROJECT_LAYERS = os.path.join(os.path.dirname(HERE), "layers.txt")

FIXTURE_LAYERS = """# bottom first
core: Runtime/Utilities Runtime/Math
objects: Runtime/BaseClasses Runtime/Serialize
top: Player
"""

# The fixture tree's libraries, linking down, and a test of the maths. The test helper beside the maths
# is test code: it may link anything. The jumbo build's files, which CMake writes in the build folder,
# are no sources of an area.
LIBRARIES = """cmake_minimum_required(VERSION 3.25)
project(Fixture LANGUAGES CXX)
set(CMAKE_UNITY_BUILD ON)
add_library(utilities STATIC Runtime/Utilities/Log.cpp)
add_library(math STATIC Runtime/Math/Vector3.cpp Runtime/Math/Vector3.h)
target_link_libraries(math PUBLIC utilities)
add_library(objects STATIC Runtime/BaseClasses/Object.cpp Runtime/Serialize/Transfer.cpp)
target_link_libraries(objects PRIVATE math)
add_library(player STATIC Player/PlayerMain.cpp)
target_link_libraries(player PUBLIC objects)
add_library(mathtesting STATIC Runtime/Math/Tests/MathTesting.cpp)
target_link_libraries(mathtesting PUBLIC player)
add_executable(MathTests Runtime/Math/Tests/VectorTests.cpp)
target_link_libraries(MathTests PRIVATE math mathtesting)
"""


class LayerCheckTests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.layers = self.write("layers.txt", FIXTURE_LAYERS)
        # A tree that keeps its layers: includes point down, and two areas of one layer include
        # each other.
        self.write("Runtime/Utilities/Log.h", "#pragma once\n")
        self.write("Runtime/Math/Vector3.h", '#include "Runtime/Utilities/Log.h"\n#include <cmath>\n')
        self.write("Runtime/BaseClasses/Object.h", '#include "Runtime/Serialize/Transfer.h"\n')
        self.write("Runtime/Serialize/Transfer.h", '#include "Runtime/BaseClasses/Object.h"\n'
                                                   '#include "Runtime/Math/Vector3.h"\n')
        self.write("Runtime/Serialize/Transfer.cpp", '#include "Transfer.h"\n')
        self.write("Player/PlayerMain.cpp", '#include "Runtime/BaseClasses/Object.h"\n')

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
        return full

    def check(self, layers=None, build=None, allowed_test_links=None):
        build_folder = ["--build", build] if build else []
        allowed = ["--allowed-test-links", allowed_test_links or os.path.join(self.root, "no-such-file")]
        result = subprocess.run([sys.executable, CHECK, "--root", self.root, "--layers", layers or self.layers]
                                + build_folder + allowed, capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr

    def test_downward_includes_pass_and_a_circle_inside_a_layer_is_listed(self):
        status, output = self.check()
        self.assertEqual(status, 0, output)
        self.assertIn("circle inside layer objects: Runtime/BaseClasses <-> Runtime/Serialize", output)

    def test_an_upward_include_fails_naming_file_and_include(self):
        # Beside the file and from the root: both spellings of an include are followed.
        cases = [("Runtime/Math/PackedBits.h", '#include "Runtime/Serialize/Transfer.h"\n',
                  '"Runtime/Serialize/Transfer.h" reaches up from Runtime/Math (core) into Runtime/Serialize (objects)'),
                 ("Runtime/Serialize/Loader.cpp", '#include "../../Player/PlayerMain.cpp"\n',
                  '"../../Player/PlayerMain.cpp" reaches up from Runtime/Serialize (objects) into Player (top)'),
                 ("Runtime/Math/Angled.h", "#include <Runtime/Serialize/Transfer.h>\n",
                  "<Runtime/Serialize/Transfer.h> reaches up from Runtime/Math (core) into Runtime/Serialize (objects)")]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                status, output = self.check()
                self.assertEqual(status, 1, output)
                self.assertIn(f"{path}: #include {expected}", output)
                os.remove(os.path.join(self.root, path))

    def test_no_spelling_or_place_hides_an_upward_include(self):
        # Each of these reached up unseen once: paths looked up as written, includes after a comment or
        # through a macro, a file of another ending, folders named like test or data folders below the
        # top of the tree.
        reach = "reaches up from Runtime/Math (core) into Runtime/Serialize (objects)"
        cases = [
            ("Runtime/Math/Dots.h", '#include "Runtime/Math/../Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/Doubled.h", "#include <Runtime//Serialize/Transfer.h>\n", reach),
            ("Runtime/Math/Here.h", '#include "Runtime/./Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/Commented.h", '#include /* x */ "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/Resources/Packed.h", '#include "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/build/Packed.h", '#include "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/Benchmarks/Packed.h", '#include "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/cmake/Packed.h", '#include "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/SampleGame/Packed.h", '#include "Runtime/Serialize/Transfer.h"\n', reach),
            ("Runtime/Math/Macro.h", '#define H "Runtime/Serialize/Transfer.h"\n#include H\n',
             "#include H is computed from a macro"),
            ("Runtime/Math/Missing.h", '#include "Runtime/Serialize/NoSuchFile.h"\n',
             '"Runtime/Serialize/NoSuchFile.h" names no file of the project'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                status, output = self.check()
                self.assertEqual(status, 1, output)
                self.assertIn(f"{path}: #include", output)
                self.assertIn(expected, output)
                os.remove(os.path.join(self.root, path))
        # A file of another ending is read because a header includes it.
        self.write("Runtime/Math/Extra.inc", '#include "Runtime/Serialize/Transfer.h"\n')
        self.write("Runtime/Math/Vector3.h", '#include "Extra.inc"\n')
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn(f'Runtime/Math/Extra.inc: #include "Runtime/Serialize/Transfer.h" {reach}', output)

    def test_comments_and_strings_that_look_like_includes_are_none(self):
        self.write("Runtime/Math/Quiet.h", '// #include "Runtime/Serialize/Transfer.h"\n'
                                           '/* #include "Runtime/Serialize/Transfer.h" */\n'
                                           'const char* text = "/*";\n#include "Runtime/Utilities/Log.h"\n')
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_an_area_in_no_layer_fails(self):
        self.write("Runtime/Particles/Emitter.h", '#include "Runtime/Math/Vector3.h"\n')
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("Runtime/Particles/Emitter.h: area Runtime/Particles is in no layer", output)

    def test_test_fuzz_and_benchmark_code_may_reach_anywhere(self):
        self.write("Runtime/Math/Tests/VectorTests.cpp", '#include "Player/PlayerMain.cpp"\n')
        self.write("Runtime/Math/Fuzz/VectorFuzzer.cpp", '#include "Player/PlayerMain.cpp"\n')
        self.write("Benchmarks/MathBenchmarks.cpp", '#include "Player/PlayerMain.cpp"\n')
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_the_projects_own_table_refuses_maths_reaching_into_serialization(self):
        with tempfile.TemporaryDirectory() as root:
            self.root = root
            self.write("Runtime/Serialize/TransferFunctions/TransferBase.h", "#pragma once\n")
            self.write("Runtime/Math/PackedBitVector.h",
                       '#include "Runtime/Serialize/TransferFunctions/TransferBase.h"\n')
            status, output = self.check(PROJECT_LAYERS)
        self.assertEqual(status, 1, output)
        self.assertIn('Runtime/Math/PackedBitVector.h: #include "Runtime/Serialize/TransferFunctions/TransferBase.h" '
                      "reaches up from Runtime/Math (core) into Runtime/Serialize (objects)", output)

    def test_the_projects_own_table_refuses_the_device_reaching_into_the_graphics_above_it(self):
        above = ["Runtime/Graphics/Texture.h", "Runtime/Shaders/Materials/Material.h", "Runtime/Renderer/Renderer.h",
                 "Runtime/Filters/Mesh/Mesh.h", "Runtime/Camera/Camera.h"]
        for header in above:
            with self.subTest(header=header), tempfile.TemporaryDirectory() as root:
                self.root = root
                self.write(header, "#pragma once\n")
                self.write("Runtime/GfxDevice/opengl/GfxDeviceGL.cpp", f"#include <{header}>\n")
                status, output = self.check(PROJECT_LAYERS)
                self.assertEqual(status, 1, output)
                self.assertIn(f"Runtime/GfxDevice/opengl/GfxDeviceGL.cpp: #include <{header}> reaches up from "
                              "Runtime/GfxDevice (graphics-device)", output)

    def test_the_projects_own_table_keeps_the_graphics_layers_a_stack(self):
        # Each pair was an include circle once: a lower area's file reaching the area above it.
        upward = [("Runtime/Renderer/RendererScene.cpp", "Runtime/Filters/Mesh/Mesh.h",
                   "Runtime/Renderer (graphics-renderers) into Runtime/Filters (graphics-meshes)"),
                  ("External/prismal/Library/PrismalParser.cpp", "Runtime/Shaders/IntShader.h",
                   "External/prismal (graphics-shader-language) into Runtime/Shaders (graphics-shaders)")]
        for source, header, reach in upward:
            with self.subTest(source=source), tempfile.TemporaryDirectory() as root:
                self.root = root
                self.write(header, "#pragma once\n")
                self.write(source, f'#include "{header}"\n')
                status, output = self.check(PROJECT_LAYERS)
                self.assertEqual(status, 1, output)
                self.assertIn(f'{source}: #include "{header}" reaches up from {reach}', output)

    def test_the_device_and_its_backends_include_nothing_of_the_graphics_above_them(self):
        project = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
        device = os.path.join(project, "Runtime", "GfxDevice")
        upward = re.compile(r'^\s*#\s*include\s*["<]Runtime/(Graphics|Shaders|Renderer|Filters|Camera)/', re.M)
        found = []
        for folder, _, names in os.walk(device):
            if os.sep + "Tests" in folder[len(device):]:
                continue
            for name in names:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                    found += [f"{name}: {m.group(0).strip()}" for m in upward.finditer(source.read())]
        self.assertEqual(found, [])

    def test_the_readme_table_must_place_the_areas_as_the_layers_file_does(self):
        rows = {"top": "`Player`", "objects": "`Runtime/BaseClasses`, `Runtime/Serialize`",
                "core": "`Runtime/Utilities`, `Runtime/Math`"}

        def table(rows, heading="## How the engine fits together\n\n"):
            return heading + "| Layer | Areas | Why there |\n|---|---|---|\n" + "".join(
                f"| {name} | {areas} | because |\n" for name, areas in rows.items()) + "\n## Layout\n"

        self.write("README.md", table(rows))
        status, output = self.check()
        self.assertEqual(status, 0, output)
        cases = [({**rows, "core": "`Runtime/Utilities`"}, "layer core leaves out Runtime/Math"),
                 ({**rows, "top": "`Player`, `Tools`"}, "layer top lists Tools, which the layers file does not"),
                 ({name: areas for name, areas in rows.items() if name != "objects"},
                  "the table of layers has no row for layer objects"),
                 ({"objects": rows["objects"], "top": rows["top"], "core": rows["core"]},
                  "the table of layers, top first, is in the order objects, top, core; the layers file's is "
                  "top, objects, core"),
                 ({"`top`": rows["top"], "objects": rows["objects"], "**core**": "`Runtime/Utilities`"},
                  "layer core leaves out Runtime/Math"),
                 ({"top": rows["top"], "objcts": rows["objects"], "core": rows["core"]},
                  "a row for objcts, which is no layer of the layers file")]
        for changed, expected in cases:
            with self.subTest(expected):
                self.write("README.md", table(changed))
                status, output = self.check()
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)
        # A README whose table is gone, or stands under another heading, is no README that passes.
        for text in ("# A game engine\n\nNo table.\n", table(rows, heading="## Other things\n\n")):
            with self.subTest(text[:20]):
                self.write("README.md", text)
                status, output = self.check()
                self.assertEqual(status, 1, output)
                self.assertIn('no table of layers under the heading "How the engine fits together"', output)

    def test_the_libraries_link_down_through_the_layers(self):
        for source in ("Runtime/Utilities/Log.cpp", "Runtime/Math/Vector3.cpp", "Runtime/Math/Extra.cpp",
                       "Runtime/BaseClasses/Object.cpp", "Runtime/Math/Tests/MathTesting.cpp",
                       "Runtime/Math/Tests/VectorTests.cpp"):
            self.write(source, "")
        build = os.path.join(self.root, "build")
        self.write("CMakeLists.txt", LIBRARIES)
        configured = subprocess.run(["cmake", "-S", self.root, "-B", build], capture_output=True, text=True,
                                    check=False)
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        status, output = self.check(build=build)
        self.assertEqual(status, 0, output)
        self.assertIn("and 5 libraries' links", output)
        cases = [("target_sources(objects PRIVATE Runtime/Math/Extra.cpp)",
                  "library objects holds folders of 2 layers: core (Runtime/Math), "
                  "objects (Runtime/BaseClasses, Runtime/Serialize)"),
                 ("target_link_libraries(utilities PRIVATE player)",
                  "library utilities (core) links player (top), a library of a higher layer"),
                 ("target_link_libraries(utilities INTERFACE objects)",
                  "library utilities (core) links objects (objects), a library of a higher layer"),
                 ("add_library(bridge INTERFACE)\ntarget_link_libraries(bridge INTERFACE objects)\n"
                  "target_link_libraries(utilities PRIVATE bridge)",
                  "library utilities (core) links objects (objects), a library of a higher layer"),
                 ("target_link_libraries(utilities PUBLIC math)", "circle of 2 libraries: math, utilities"),
                 ("target_link_libraries(MathTests PRIVATE objects)",
                  "test MathTests (core, testing Runtime/Math) links objects (objects), a library above what it tests")]
        # The project's own options for CMake's graph, which could hide libraries from it, change nothing.
        self.write("CMakeGraphVizOptions.cmake", "set(GRAPHVIZ_IGNORE_TARGETS objects player)\n"
                                                 "set(GRAPHVIZ_EXECUTABLES FALSE)\n")
        for line, expected in cases:
            with self.subTest(line):
                self.write("CMakeLists.txt", f"{LIBRARIES}{line}\n")
                status, output = self.check(build=build)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

        # A test's upward link that the list lets stand passes; another of the same test does not.
        allowed = os.path.join(self.root, "allowed.txt")
        self.write("allowed.txt", "# why\nMathTests: objects\n")
        self.write("CMakeLists.txt", f"{LIBRARIES}target_link_libraries(MathTests PRIVATE objects)\n")
        status, output = self.check(build=build, allowed_test_links=allowed)
        self.assertEqual(status, 0, output)
        self.write("CMakeLists.txt", f"{LIBRARIES}target_link_libraries(MathTests PRIVATE objects player)\n")
        status, output = self.check(build=build, allowed_test_links=allowed)
        self.assertEqual(status, 1, output)
        self.assertIn("test MathTests (core, testing Runtime/Math) links player (top)", output)
        self.assertNotIn("links objects", output)

    def test_a_folder_cmake_has_not_configured_gives_no_link_graph(self):
        status, output = self.check(build=os.path.join(self.root, "Runtime"))
        self.assertEqual(status, 2, output)
        self.assertIn("is no configured CMake build folder", output)

    def test_a_broken_layers_file_is_refused(self):
        cases = {"no colon": "core Runtime/Math\n",
                 "area twice": "core: Runtime/Math\nobjects: Runtime/Math\n"}
        for name, text in cases.items():
            with self.subTest(name):
                status, output = self.check(self.write("broken.txt", text))
                self.assertEqual(status, 2, output)


if __name__ == "__main__":
    unittest.main()
