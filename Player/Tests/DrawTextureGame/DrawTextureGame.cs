using ZeltaEngine;

// Draws two small textures with GUI.DrawTexture in every scale mode, with a given aspect, half transparent
// with and without blending, and inside windows that clip them; takes one screenshot,
// "drawtexture.png" in the data folder, announced by "DrawTextureCases: shot", then quits.
// DrawTextureGame.py knows the rectangles.
public class DrawTextureCases : MonoBehaviour
{
    const int kFrameOfShot = 6;
    const int kFrameOfQuit = 12;

    int m_Frame;
    Texture2D m_Row;    // 4 x 1: red, green, blue, white from left to right
    Texture2D m_Column; // 1 x 4: red, green, blue, white from bottom to top

    static readonly Color[] kColors = { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1), new Color(1, 1, 1, 1) };

    void Start()
    {
        m_Row = MakeTexture(4, 1);
        m_Column = MakeTexture(1, 4);
    }

    static Texture2D MakeTexture(int width, int height)
    {
        Texture2D texture = new Texture2D(width, height);
        texture.SetPixels(kColors);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        texture.Apply();
        return texture;
    }

    void Update()
    {
        ++m_Frame;
        if (m_Frame == kFrameOfShot)
        {
            Application.CaptureScreenshot(Application.dataPath + "/drawtexture.png", 0);
            Debug.Log("DrawTextureCases: shot");
        }
        if (m_Frame == kFrameOfQuit)
            Application.Quit();
    }

    void OnGUI()
    {
        GUI.DrawTexture(new Rect(20, 20, 100, 100), m_Row);
        GUI.DrawTexture(new Rect(140, 20, 100, 100), m_Row, ScaleMode.ScaleToFit);
        GUI.DrawTexture(new Rect(260, 20, 100, 100), m_Row, ScaleMode.ScaleAndCrop);
        GUI.DrawTexture(new Rect(380, 20, 200, 100), m_Row, ScaleMode.ScaleToFit, true, 1);
        GUI.DrawTexture(new Rect(20, 160, 100, 100), m_Column, ScaleMode.ScaleAndCrop);
        GUI.color = new Color(1, 1, 1, 0.5f);
        GUI.DrawTexture(new Rect(140, 160, 100, 100), m_Row, ScaleMode.StretchToFill, true);
        GUI.DrawTexture(new Rect(260, 160, 100, 100), m_Row, ScaleMode.StretchToFill, false);
        GUI.color = new Color(1, 1, 1, 1);
        // Windows without a look of their own clip what they draw to their rectangles.
        GUI.Window(1, new Rect(380, 160, 50, 100), DrawUnblended, "", GUIStyle.none);
        GUI.Window(2, new Rect(500, 160, 50, 100), DrawBlended, "", GUIStyle.none);
    }

    void DrawUnblended(int id)
    {
        GUI.DrawTexture(new Rect(0, 0, 100, 100), m_Row, ScaleMode.StretchToFill, false);
    }

    void DrawBlended(int id)
    {
        GUI.DrawTexture(new Rect(0, 0, 100, 100), m_Row);
    }
}
