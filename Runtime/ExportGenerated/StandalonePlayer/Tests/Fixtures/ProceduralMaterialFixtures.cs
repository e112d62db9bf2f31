using System;
using ZeltaEngine;

namespace TestGame
{
    public static class ProceduralMaterialFixture
    {
        // The load-time flag written both ways, then the readable flag set and cleared.
        public static string Flags(ProceduralMaterial material)
        {
            material.isLoadTimeGenerated = true;
            string generated = material.loadingBehavior + " " + material.isLoadTimeGenerated;
            material.isLoadTimeGenerated = false;
            string nothing = material.loadingBehavior + " " + material.isLoadTimeGenerated;
            material.isReadable = true;
            string readable = material.isReadable.ToString();
            material.isReadable = false;
            return generated + " | " + nothing + " | " + readable + " " + material.isReadable;
        }

        // Values set and read back by name, and a texture input given something that is not a Texture2D.
        public static string Inputs(ProceduralMaterial material, Texture notAnImage)
        {
            material.SetProceduralFloat("count", 7.6f);
            material.SetProceduralColor("tint", new Color(0.25f, 0.5f, 0.75f, 1));
            material.SetProceduralTexture("photo", notAnImage as Texture2D);
            Color tint = material.GetProceduralColor("tint");
            return material.HasProceduralProperty("count") + " " + material.GetProceduralFloat("count") + " " +
                   tint.g + " " + (material.GetProceduralTexture("photo") == null ? "null" : "texture") + " " +
                   material.GetProceduralEnum("missing");
        }

        public static string Descriptions(ProceduralMaterial material)
        {
            ProceduralPropertyDescription[] descriptions = material.GetProceduralPropertyDescriptions();
            string text = descriptions.Length.ToString();
            foreach (ProceduralPropertyDescription description in descriptions)
                text += " " + description.name + ":" + description.type + ":" + description.hasRange + ":" +
                        description.maximum + ":" + string.Join(",", description.enumOptions);
            return text;
        }

        public static string Textures(ProceduralMaterial material)
        {
            Texture[] textures = material.GetGeneratedTextures();
            ProceduralTexture color = material.GetGeneratedTexture("color");
            return textures.Length + " " + color.name + " " + color.GetProceduralOutputType() + " " +
                   color.HasBeenGenerated() + " " + color.GetPixels32(0, 0, 0, 5).Length + " " +
                   (material.GetGeneratedTexture("none") == null ? "null" : "found");
        }

        public static string Null(ProceduralMaterial destroyed)
        {
            string text = "";
            try
            {
                ProceduralMaterial material = null;
                material.RebuildTextures();
                text += "rebuilt";
            }
            catch (NullReferenceException)
            {
                text += "NullReferenceException";
            }
            try
            {
                destroyed.SetProceduralFloat("count", 1);
                text += " set";
            }
            catch (NullReferenceException)
            {
                text += " NullReferenceException";
            }
            return text;
        }
    }
}
