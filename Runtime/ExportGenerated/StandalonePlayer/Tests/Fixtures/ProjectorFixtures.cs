using ZeltaEngine;

namespace TestGame
{
    // Projector values as a script writes and reads them back.
    public static class ProjectorFixture
    {
        public static string Volume(Projector projector)
        {
            return Outcome.Of(() =>
            {
                projector.orthographic = false;
                projector.farClipPlane = 50;
                projector.nearClipPlane = 0;
                string perspectiveNear = projector.nearClipPlane.ToString();
                projector.nearClipPlane = 60;
                projector.fieldOfView = -30;
                projector.ignoreLayers = 1 << 3;
                return perspectiveNear + " " + projector.farClipPlane + " " + projector.fieldOfView + " " +
                       projector.ignoreLayers;
            });
        }

        public static string SetMaterial(Projector projector, Material material)
        {
            return Outcome.Of(() =>
            {
                projector.material = material;
                return (projector.material == material).ToString();
            });
        }
    }
}
