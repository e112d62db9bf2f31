using System;
using ZeltaEngine;

namespace TestGame
{
    // Levels of detail, gradients, gizmos, probe groups and text assets as scripts use them.
    public static class SmallTableFixture
    {
        private static LOD[] Levels(params float[] heights)
        {
            LOD[] levels = new LOD[heights.Length];
            for (int i = 0; i < heights.Length; ++i)
                levels[i] = new LOD(heights[i], null);
            return levels;
        }

        // Nine falling heights, then an equal pair, then heights past 1: the counts after each.
        public static string SetLevels(LODGroup group)
        {
            group.SetLODS(Levels(0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f));
            string nine = group.lodCount.ToString();
            group.SetLODS(Levels(0.6f, 0.6f));
            string equal = group.lodCount.ToString();
            group.SetLODS(Levels(1.5f, 0.5f));
            return nine + " " + equal + " " + group.lodCount;
        }

        public static string LevelsWithRenderers(LODGroup group, Renderer renderer, Renderer notARenderer)
        {
            return Outcome.Of(() => group.SetLODS(new LOD[] { new LOD(0.5f, new Renderer[] { renderer, notARenderer, null }) }));
        }

        public static string LevelsOfDestroyedGroup(LODGroup group)
        {
            return Outcome.Of(() => group.SetLODS(Levels(0.5f)));
        }

        private static string Text(Color c)
        {
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }

        // Red to blue: before the start, then after nine colour keys were refused, and with null arrays.
        public static string Gradients()
        {
            Gradient gradient = new Gradient();
            GradientColorKey red = new GradientColorKey();
            red.color = new Color(1, 0, 0, 1);
            GradientColorKey blue = new GradientColorKey();
            blue.color = new Color(0, 0, 1, 1);
            blue.time = 1;
            GradientAlphaKey opaque = new GradientAlphaKey();
            opaque.alpha = 1;
            gradient.SetKeys(new GradientColorKey[] { red, blue }, new GradientAlphaKey[] { opaque });
            string before = Text(gradient.Evaluate(-3));
            gradient.SetKeys(new GradientColorKey[9], new GradientAlphaKey[] { opaque });
            gradient.SetKeys(null, new GradientAlphaKey[] { opaque });
            gradient.SetKeys(new GradientColorKey[] { red }, null);
            return before + " " + Text(gradient.Evaluate(-3)) + " " + Text(gradient.Evaluate(2));
        }

        public static string Gizmo()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.matrix = new Matrix4x4();
            Gizmos.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
            Gizmos.DrawGUITexture(new Rect(0, 0, 1, 1), null);
            Gizmos.DrawFrustum(new Vector3(0, 0, 0), 60, 10, 1, 1);
            return Text(Gizmos.color) + " " + Gizmos.matrix.m00 + " " + Gizmos.matrix.m01;
        }

        public static string Probes(LightProbeGroup group)
        {
            group.probePositions = new Vector3[] { new Vector3(1, 2, 3) };
            return group.probePositions.Length.ToString();
        }

        public static string Texts(TextAsset asset)
        {
            return asset.text + " " + asset.bytes.Length + " " + asset.bytes[4];
        }
    }
}
