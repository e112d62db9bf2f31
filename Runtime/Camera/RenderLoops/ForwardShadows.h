#pragma once
// Binding a shadow for the objects that receive it: the shadow texture (a light's own map, or the
// main light's shadows collected into screen space), its matrix and the fade parameters.

class Camera;
class Light;
class RenderTexture;
struct Matrix4x4f;

void SetupShadowReceiver(const Light& light, const Camera& camera, RenderTexture* shadowTexture,
                         const Matrix4x4f& worldToShadow, bool zeroFade);
