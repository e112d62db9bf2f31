// Holds still and takes one screenshot, "frame.png" in the data folder, then quits: the same frame
// drawn with each threading mode of the device can be compared pixel for pixel.
using ZeltaEngine;

public class ThreadingShot : MonoBehaviour
{
    const int kShotFrame = 10;
    int m_Frame;

    void Update()
    {
        ++m_Frame;
        if (m_Frame == kShotFrame)
        {
            Application.CaptureScreenshot(Application.dataPath + "/frame.png", 0);
            Debug.Log("ThreadingShot: shot");
        }
        else if (m_Frame == kShotFrame + 5)
        {
            Debug.Log("ThreadingShot: done");
            Application.Quit();
        }
    }
}
