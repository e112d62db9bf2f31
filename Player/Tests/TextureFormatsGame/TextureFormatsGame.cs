// Shows every texture of `textures` twice, side by side: its colour, then its alpha as grey over the
// black background. Texture i takes columns 2 (i % 4) and 2 (i % 4) + 1 of row i / 4 of a grid of
// one-unit cells (the orthographic camera sees 8 x 6 cells, from the top left); each cell is logged as
// "TextureFormats: format F at column C row R". Then takes one screenshot, "formats.png" in the data
// folder, announced by "TextureFormats: shot", and quits.
using ZeltaEngine;

public class TextureFormatsShot : MonoBehaviour
{
    const int kColumns = 8;
    const int kRows = 6;
    const int kFrameOfShot = 5;
    const int kFrameOfQuit = 8;

    public Texture2D[] textures;
    public Mesh quad;
    public Material colourMaterial;
    public Material alphaMaterial;

    int m_Frame;

    void Start()
    {
        for (int i = 0; i < textures.Length; ++i)
        {
            int column = 2 * (i % 4);
            int row = i / 4;
            Show(textures[i], colourMaterial, column, row);
            Show(textures[i], alphaMaterial, column + 1, row);
            Debug.Log("TextureFormats: format " + (int)textures[i].format + " at column " + column + " row " + row);
        }
    }

    void Show(Texture2D texture, Material look, int column, int row)
    {
        GameObject shown = new GameObject(texture.name);
        shown.transform.position = new Vector3(column + 0.5f - kColumns / 2, kRows / 2 - row - 0.5f, 0);
        shown.AddComponent<MeshFilter>().sharedMesh = quad;
        Material material = new Material(look);
        material.mainTexture = texture;
        shown.AddComponent<MeshRenderer>().sharedMaterial = material;
    }

    void Update()
    {
        ++m_Frame;
        if (m_Frame == kFrameOfShot)
        {
            Application.CaptureScreenshot(Application.dataPath + "/formats.png", 0);
            Debug.Log("TextureFormats: shot");
        }
        if (m_Frame == kFrameOfQuit)
            Application.Quit();
    }
}
