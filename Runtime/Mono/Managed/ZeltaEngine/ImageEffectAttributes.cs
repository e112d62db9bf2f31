// Attributes a camera script puts on its OnRenderImage to say where in the camera's render it runs.
using System;

namespace ZeltaEngine
{
    // Runs the effect after the opaque objects, before the transparent ones are drawn over its result.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // The effect writes a low dynamic range image: on an HDR camera the effects after it get LDR textures.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
