using ZeltaEngine;

namespace TestGame
{
    // The skybox material as a script sets it and reads it back.
    public static class SkyboxComponentFixture
    {
        public static string SetMaterial(Skybox skybox, Material material)
        {
            return Outcome.Of(() =>
            {
                skybox.material = material;
                return skybox.material == null ? "null" : (skybox.material == material).ToString();
            });
        }
    }
}
