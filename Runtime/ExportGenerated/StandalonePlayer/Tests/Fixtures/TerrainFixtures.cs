using System;
using System.Globalization;
using System.Reflection;
using System.Text;
using ZeltaEngine;

namespace TestGame
{
    public static class TerrainFixture
    {
        static string Try(Action action)
        {
            try { action(); return "ok"; }
            catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
        }

        static string Join(Array values)
        {
            StringBuilder text = new StringBuilder();
            foreach (float value in values)
                text.Append(text.Length == 0 ? "" : " ").Append(value.ToString("0.###", CultureInfo.InvariantCulture));
            return text.ToString();
        }

        // A 33 x 33 terrain 64 m wide and 10 m high: a block written and read back, the rectangles the
        // grid refuses, and the sample that a refused write would have changed.
        public static string[] Heights()
        {
            TerrainData data = new TerrainData();
            string created = data.heightmapResolution.ToString();
            data.heightmapResolution = 33;
            data.size = new Vector3(64, 10, 64);
            data.SetHeights(30, 31, new float[2, 3] { { 0.5f, 0.25f, 1.5f }, { -0.2f, 0.75f, 0.125f } });
            return new string[] {
                created + " " + data.heightmapWidth + " " + data.heightmapHeight + " " + data.heightmapScale.x + " " +
                    data.size.y,
                Join(data.GetHeights(30, 31, 3, 2)),
                data.GetHeight(30, 31).ToString(CultureInfo.InvariantCulture),
                Try(() => data.GetHeights(31, 0, 3, 1)),
                Try(() => data.GetHeights(-1, 0, 1, 1)),
                Try(() => data.GetHeights(0, 0, -1, 1)),
                Try(() => data.SetHeights(32, 0, new float[1, 2] { { 1, 1 } })),
                Try(() => data.SetHeights(0, -1, new float[1, 1] { { 1 } })),
                data.GetHeight(32, 0).ToString(CultureInfo.InvariantCulture),
            };
        }

        // Two splats on a 16 x 16 alphamap: one alpha texture, a block written and read back at 8 bits, and
        // the blocks and prototypes refused.
        public static string[] Alphamaps()
        {
            TerrainData data = new TerrainData();
            data.alphamapResolution = 16;
            SplatPrototype first = new SplatPrototype();
            first.tileSize = new Vector2(4, 5);
            data.splatPrototypes = new SplatPrototype[] { first, new SplatPrototype() };
            float[,,] map = new float[1, 2, 2];
            map[0, 0, 0] = 0.25f; map[0, 0, 1] = 0.75f; map[0, 1, 0] = 1; map[0, 1, 1] = 0;
            data.SetAlphamaps(3, 4, map);
            SplatPrototype read = data.splatPrototypes[0];
            return new string[] {
                data.alphamapLayers + " " + data.alphamapTextureCount + " " + data.alphamapWidth + " " +
                    (data.GetAlphamapTexture(0) != null) + " " + (data.GetAlphamapTexture(1) == null),
                Join(data.GetAlphamaps(3, 4, 2, 1)),
                read.tileSize.x + " " + read.tileSize.y + " " + data.splatPrototypes[1].tileSize.x,
                Try(() => data.SetAlphamaps(15, 0, map)),
                Try(() => data.GetAlphamaps(-1, 0, 1, 1)),
                Try(() => data.SetAlphamaps(0, 0, new float[1, 1, 3])),
                Try(() => data.splatPrototypes = new SplatPrototype[] { first, null }),
                data.alphamapLayers.ToString(),
            };
        }

        // A size that is not a number or is negative is refused, and the size before it kept.
        public static string RefusedSizes()
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(64, 10, 32);
            data.size = new Vector3(float.NaN, 10, 32);
            data.size = new Vector3(64, -1, 32);
            data.size = new Vector3(64, 10, float.NegativeInfinity);
            Vector3 size = data.size;
            return size.x + " " + size.y + " " + size.z;
        }

        public static string Collider(TerrainCollider collider, TerrainData data)
        {
            collider.terrainData = data;
            string set = (collider.terrainData == data).ToString();
            collider.terrainData = null;
            return set + " " + (collider.terrainData == null);
        }

        // The terrain data's tree editing is the engine's own (internal): the fixture reaches it by reflection.
        static object CallInternal(TerrainData data, string name, params object[] arguments)
        {
            MethodInfo method = typeof(TerrainData).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
            return method.Invoke(data, arguments);
        }

        // Trees through the terrain data: prototypes round-trip, a tree of a prototype the data does not
        // have is refused (added or in a list), as are a NaN position and an infinite scale, an added tree
        // lands clamped on the ground, removal counts, and a null instance list raises and changes nothing.
        public static string Trees(TerrainData data, GameObject prefab)
        {
            TreePrototype oak = new TreePrototype();
            oak.prefab = prefab;
            oak.bendFactor = 0.5f;
            data.treePrototypes = new TreePrototype[] { oak, new TreePrototype() };
            TreePrototype[] back = data.treePrototypes;
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(1.5f, 0f, 0.25f);
            tree.widthScale = 1f;
            tree.heightScale = 2f;
            tree.prototypeIndex = 7;
            CallInternal(data, "AddTree", tree);
            string refused = data.treeInstances.Length.ToString();
            tree.prototypeIndex = 1;
            CallInternal(data, "AddTree", tree);
            TreeInstance[] trees = data.treeInstances;
            string added = trees.Length + " " + trees[0].position.x + " " + trees[0].position.z + " " +
                           trees[0].heightScale + " " + trees[0].prototypeIndex;
            trees[0].position = new Vector3(0.5f, 0f, 0.5f);
            TreeInstance stray = trees[0];
            stray.prototypeIndex = -1;
            data.treeInstances = new TreeInstance[] { trees[0], stray };
            refused += " " + data.treeInstances.Length + " " + data.treeInstances[0].position.x;
            TreeInstance drifting = trees[0];
            drifting.position = new Vector3(float.NaN, 0f, 0.5f);
            data.treeInstances = new TreeInstance[] { trees[0], drifting };
            TreeInstance towering = trees[0];
            towering.heightScale = float.PositiveInfinity;
            CallInternal(data, "AddTree", towering);
            refused += " " + data.treeInstances.Length;
            data.treeInstances = new TreeInstance[] { trees[0], trees[0] };
            int removed = (int)CallInternal(data, "RemoveTrees", new Vector2(0.5f, 0.5f), 0f, -1);
            string raised = "none";
            try { data.treeInstances = null; } catch (NullReferenceException e) { raised = e.Message; }
            return back.Length + " " + (back[0].prefab == prefab) + " " + back[0].bendFactor + " " + (back[1].prefab == null) +
                   " | " + refused + " | " + added + " | " + removed + " " + CallInternal(data, "HasTreeInstances") + " " + raised;
        }

        // Detail layers through the terrain data: the resolution, a layer written and read back, the
        // supported layers, and a detail array smaller than it claims refused; a read larger than the
        // detail grid is refused (here without a grid, then past one of 32 x 32), and so is a read, a
        // write or a query of a rectangle wholly beside the grid, while one overhanging its edge is not.
        public static string Details(TerrainData data)
        {
            string huge = "none", past = "none";
            try { data.GetDetailLayer(0, 0, int.MaxValue, 2, 0); } catch (ArgumentException e) { huge = e.Message; }
            data.SetDetailResolution(32, 16);
            try { data.GetDetailLayer(0, 0, 100000, 100000, 0); } catch (ArgumentException e) { past = e.Message; }
            try { data.GetDetailLayer(0, 0, 32, 33, 0); } catch (ArgumentException) { past += " | 33 rows refused"; }
            int wholeGrid = data.GetDetailLayer(0, 0, 32, 32, 0).Length;
            int[,] grass = new int[2, 3];
            grass[0, 0] = 4;
            grass[1, 2] = 300;
            data.SetDetailLayer(15, 3, 0, grass);
            int[,] back = data.GetDetailLayer(15, 3, 3, 2, 0);
            int[] layers = data.GetSupportedLayers(0, 0, 32, 32);
            int[] none = data.GetSupportedLayers(0, 20, 8, 8);
            string beside = "";
            try { data.GetDetailLayer(-5, -5, 3, 3, 0); } catch (ArgumentException e) { beside += e.Message; }
            try { data.GetDetailLayer(32, 0, 1, 1, 0); } catch (ArgumentException) { beside += " | far edge refused"; }
            try { data.SetDetailLayer(-3, 4, 0, new int[1, 3]); } catch (ArgumentException) { beside += " | write refused"; }
            try { data.GetSupportedLayers(0, 40, 8, 8); } catch (ArgumentException) { beside += " | query refused"; }
            int[,] overhang = data.GetDetailLayer(14, 2, 3, 3, 0);
            int[,] overCorner = new int[2, 2];
            overCorner[1, 1] = 7;
            data.SetDetailLayer(-1, -1, 0, overCorner);
            int[,] corner = data.GetDetailLayer(0, 0, 1, 1, 0);
            beside += " | " + overhang[1, 1] + " " + corner[0, 0];
            data.wavingGrassSpeed = 2f;
            data.wavingGrassTint = new Color(0.25f, 0.5f, 1f, 0f);
            return data.wavingGrassStrength + " " + data.wavingGrassSpeed + " " + data.wavingGrassTint.g + " " +
                   data.detailWidth + " " + data.detailResolution + " " + back[0, 0] + " " + back[1, 2] + " " +
                   back[0, 1] + " " + layers.Length + " " + layers[0] + " " + none.Length + " " + wholeGrid + " | " +
                   huge + " | " + past + " | " + beside;
        }

        // Detail prototypes set and read back (a null array or element raises and changes nothing), and a
        // refresh after them.
        public static string DetailPrototypes(TerrainData data)
        {
            DetailPrototype grass = new DetailPrototype();
            grass.minHeight = 0.25f;
            grass.healthyColor = new Color(0f, 1f, 0f, 1f);
            grass.renderMode = DetailRenderMode.GrassBillboard;
            DetailPrototype stone = new DetailPrototype();
            stone.usePrototypeMesh = true;
            stone.noiseSpread = 3f;
            data.detailPrototypes = new DetailPrototype[] { grass, stone };
            string raised = "";
            try { data.detailPrototypes = null; } catch (NullReferenceException) { raised += "null "; }
            try { data.detailPrototypes = new DetailPrototype[] { null }; } catch (NullReferenceException) { raised += "element "; }
            data.RefreshPrototypes();
            DetailPrototype[] back = data.detailPrototypes;
            return raised + back.Length + " " + back[0].minHeight + " " + back[0].healthyColor.g + " " +
                   back[0].renderMode + " " + back[0].maxWidth + " " + back[1].usePrototypeMesh + " " +
                   back[1].noiseSpread + " " + back[1].renderMode + " " + (back[0].prototypeTexture == null);
        }

        // The engine's tree renderer (internal, reached by reflection) over a terrain data: the lightmap index
        // round-trips, a render with 20 entries (the first 16 used, those that are not lights passed as null)
        // and a wrong camera, then calls after the clean-up.
        public static string TreeRendererLifetime(TerrainData data, Camera camera, Light light)
        {
            Type rendererType = typeof(Terrain).Assembly.GetType("ZeltaEngine.TreeRenderer");
            Type settingsType = typeof(Terrain).Assembly.GetType("ZeltaEngine.TreeRenderSettings");
            object renderer = Activator.CreateInstance(rendererType, new object[] { data, new Vector3(1f, 2f, 3f), -1 });
            PropertyInfo lightmap = rendererType.GetProperty("lightmapIndex");
            lightmap.SetValue(renderer, 3, null);
            string index = lightmap.GetValue(renderer, null).ToString();
            Light[] lights = new Light[20];
            for (int i = 0; i < lights.Length; i += 2)
                lights[i] = light;
            object settings = Activator.CreateInstance(settingsType);
            settingsType.GetField("treeDistance").SetValue(settings, 100f);
            MethodInfo render = rendererType.GetMethod("Render");
            Func<string, object[], string> call = (name, arguments) =>
            {
                try { rendererType.GetMethod(name).Invoke(renderer, arguments); return "ok"; }
                catch (TargetInvocationException e) { return e.InnerException.GetType().Name; }
            };
            string rendered = call("Render", new object[] { camera, lights, settings });
            string noCamera = call("Render", new object[] { null, lights, settings });
            string invalidated = call("InvalidateImposters", new object[0]);
            string cleaned = call("Cleanup", new object[0]);
            return index + " " + rendered + " " + noCamera + " " + invalidated + " " + cleaned + " " +
                   call("ReloadTrees", new object[0]) + " " + call("Cleanup", new object[0]);
        }

        // The engine's terrain renderer (internal, reached by reflection): disposed twice, and made for a
        // null wrapper; each refused with the null-reference exception.
        public static string TerrainRendererLifetime(TerrainData data)
        {
            Type rendererType = typeof(Terrain).Assembly.GetType("ZeltaEngine.TerrainRenderer");
            object renderer = Activator.CreateInstance(rendererType, new object[] { 0, data, new Vector3(0, 0, 0), -1 });
            Func<string, object, object[], string> call = (name, target, arguments) =>
            {
                BindingFlags any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
                try { rendererType.GetMethod(name, any).Invoke(target, arguments); return "ok"; }
                catch (TargetInvocationException e) { return e.InnerException.GetType().Name; }
            };
            return call("Dispose", renderer, new object[0]) + " " + call("Dispose", renderer, new object[0]) + " " +
                   call("ReloadAll", renderer, new object[0]) + " " +
                   call("INTERNAL_CALL_TerrainRenderer", null, new object[] { null, 0, data, new Vector3(0, 0, 0), -1 });
        }

        // Every wind zone property as stored, a negative radius too; a tree's data stays null.
        public static string WindAndTree(WindZone zone, Tree tree)
        {
            zone.mode = 3;
            zone.radius = -1f;
            zone.windMain = 2.5f;
            zone.windTurbulence = 0.25f;
            zone.windPulseMagnitude = 4f;
            zone.windPulseFrequency = 0.5f;
            tree.data = zone;
            return zone.mode + " " + zone.radius + " " + zone.windMain + " " + zone.windTurbulence + " " +
                   zone.windPulseMagnitude + " " + zone.windPulseFrequency + " " + (tree.data == null);
        }
    }
}

namespace TestGame
{
    public static class TerrainComponentFixture
    {
        public static void Use(Terrain terrain, TerrainData data, Material template)
        {
            terrain.terrainData = data;
            terrain.materialTemplate = template;
        }
    }
}
