#pragma once
// Image blits: a full-screen quad drawn with a material from a source render texture into a
// destination (the primitive image filters are made of).

class Material;
class RenderTexture;

// Graphics.Blit: pass -1 draws every pass of the material in turn; a pass outside the material's logs
// "Invalid pass number for Graphics.Blit" and draws nothing. The source becomes the material's
// "_MainTex" when it has one. With setTarget the destination (null: the back buffer) is made active.
void GraphicsBlit(RenderTexture* source, RenderTexture* destination, Material* material, int pass,
                  bool setTarget);
// One full-screen quad at z 0.1 in immediate mode, its v coordinate flipped when asked.
void DrawBlitQuad(bool flip, float u, float v);
