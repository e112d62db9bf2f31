using ZeltaEngine;

namespace TestGame
{
    public static class ClothFixture
    {
        // The settings cross both ways; a cloth that is not simulated has an empty vertex array.
        public static string Interactive(InteractiveCloth cloth, Collider collider)
        {
            cloth.AttachToCollider(null);
            cloth.DetachFromCollider(null);
            cloth.AttachToCollider(collider, true, false);
            cloth.thickness = 0.05f;
            cloth.externalAcceleration = new Vector3(1, 2, 3);
            cloth.tearFactor = 0.5f;
            cloth.useGravity = false;
            Vector3[] vertices = cloth.vertices;
            return (vertices == null ? "null" : vertices.Length.ToString()) + " " + cloth.thickness + " " +
                   cloth.externalAcceleration.y + " " + cloth.tearFactor + " " + cloth.useGravity + " " +
                   (cloth.mesh == null) + " " + cloth.isTeared;
        }

        public static string Vertices(Cloth cloth)
        {
            Vector3[] vertices = cloth.vertices;
            return vertices.Length + " " + cloth.normals.Length + " " + vertices[0].y.ToString("0.00");
        }

        // An array one short is refused; one of the right length replaces the coefficients. Fading in
        // enables a disabled cloth.
        public static string Coefficients(SkinnedCloth cloth)
        {
            ClothSkinningCoefficient[] coefficients = cloth.coefficients;
            ClothSkinningCoefficient[] shorter = new ClothSkinningCoefficient[coefficients.Length - 1];
            cloth.coefficients = shorter;
            coefficients[1].maxDistance = 0.25f;
            coefficients[1].collisionSphereDistance = 0.125f;
            cloth.coefficients = coefficients;
            ClothSkinningCoefficient[] again = cloth.coefficients;
            cloth.enabled = false;
            cloth.SetEnabledFading(true, 0.0f); // enables the disabled cloth at once
            return again.Length + " " + again[1].maxDistance + " " + again[1].collisionSphereDistance + " " +
                   cloth.enabled;
        }

        public static string Renderer(ClothRenderer renderer)
        {
            bool before = renderer.pauseWhenNotVisible;
            renderer.pauseWhenNotVisible = false;
            return before + " " + renderer.pauseWhenNotVisible;
        }
    }
}
