namespace ZeltaEngine
{
    // Draws the mesh of the game object's MeshFilter with the renderer's materials, one sub-mesh a material.
    public sealed class MeshRenderer : Renderer
    {
    }
}
