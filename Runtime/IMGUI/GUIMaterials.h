#pragma once
// The materials every GUI draw goes through, the clip texture their shaders mask with, and the fonts
// styles fall back to. Made on first use and kept for the run.

class Font;
class Material;
class Texture2D;

// Materials of the built-in GUI shaders: the blit one (for scripts), the clip one for texture quads and
// the clip-text one for text. Null when the shader is missing from the built-in resources.
Material* GetGUITextureBlitMaterial();
Material* GetGUITextureClipMaterial();
Material* GetGUITextureClipTextMaterial();

// Once per process: the 16 x 16 mask (opaque inside a one-texel transparent frame) becomes the global
// "_GUIClipTexture", sampled through "_GUIClipTextureMatrix" by eye-linear texgen.
void SetGUIClipTexture();
Texture2D* GetGUIClipTexture();

// The GUI default font a script chose; with none, the built-in "Arial.ttf".
void SetGUIDefaultFont(Font* font);
// The font of a style without its own: the GUI default font, else the built-in one.
Font* GetGUIDefaultFont();
