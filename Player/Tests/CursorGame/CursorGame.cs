// A software cursor from a script: a 16 x 16 red square with its hot spot at (8, 8), drawn by the engine
// over each frame at the mouse. Once the mouse has moved, a screenshot shows where it was drawn.
using ZeltaEngine;

public class CursorOnMouse : MonoBehaviour
{
    Vector3 start;
    int framesSinceMove = -1;

    void Start()
    {
        Texture2D square = new Texture2D(16, 16, TextureFormat.RGBA32, false);
        Color[] red = new Color[16 * 16];
        for (int i = 0; i < red.Length; ++i)
            red[i] = new Color(1, 0, 0, 1);
        square.SetPixels(red);
        square.Apply();
        Cursor.SetCursor(square, new Vector2(8, 8), CursorMode.ForceSoftware);
        start = Input.mousePosition;
        Debug.Log("CursorOnMouse: cursor set");
    }

    void Update()
    {
        if (framesSinceMove < 0 && (Input.mousePosition.x != start.x || Input.mousePosition.y != start.y))
        {
            framesSinceMove = 0;
            Debug.Log("CursorOnMouse: mouse at " + Input.mousePosition.x + " " + Input.mousePosition.y);
        }
        // A few frames later, so that the shot holds a frame drawn after the move.
        if (framesSinceMove >= 0 && ++framesSinceMove == 5)
            Application.CaptureScreenshot("shot.png", 0);
    }
}
