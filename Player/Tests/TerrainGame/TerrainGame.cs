// Looks at a terrain for a few frames, then takes a screenshot, "shot.png" in the data folder.
using ZeltaEngine;

public class TerrainView : MonoBehaviour
{
    const int kFramesBeforeShot = 10;
    int m_Frame;

    void Update()
    {
        if (++m_Frame != kFramesBeforeShot)
            return;
        Application.CaptureScreenshot(Application.dataPath + "/shot.png", 0);
        Debug.Log("TerrainView: shot");
    }
}
