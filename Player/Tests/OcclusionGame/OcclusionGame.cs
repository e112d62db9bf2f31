// Walks the camera from the west room to the east room and back, ten frames a stop, and says at the end
// of each stop whether a camera saw the cube in the east room; then quits.
using ZeltaEngine;

public class OcclusionWalk : MonoBehaviour
{
    public Renderer cube;
    const int kFramesAStop = 10;
    static readonly float[] kStops = { 2.0f, 12.0f, 2.0f };
    int m_Frame;

    void Update()
    {
        int stop = m_Frame / kFramesAStop;
        if (stop == kStops.Length)
        {
            Debug.Log("OcclusionWalk: done");
            Application.Quit();
            return;
        }
        if (m_Frame % kFramesAStop == 0)
            transform.position = new Vector3(kStops[stop], 2.0f, 5.0f);
        else if (m_Frame % kFramesAStop == kFramesAStop - 1)
            Debug.Log("OcclusionWalk: stop " + stop + " in the " + (kStops[stop] < 10.0f ? "west" : "east") +
                      " room: the cube is " + (cube.isVisible ? "seen" : "hidden"));
        ++m_Frame;
    }
}
