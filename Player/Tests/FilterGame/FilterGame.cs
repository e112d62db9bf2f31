using ZeltaEngine;

// A radio whose script filters its sound; when the clip's file cannot be read the source plays the
// filter alone. The script reports the filter's blocks and waits to be told to end.
public class Radio : MonoBehaviour
{
    int m_Blocks;
    int m_Frames;

    void OnAudioFilterRead(float[] data, int channels)
    {
        m_Blocks++;
    }

    void Update()
    {
        if (++m_Frames == 30)
            Debug.Log("Radio: playing " + audio.isPlaying + ", clip " + (audio.clip != null) + ", filter blocks " + (m_Blocks > 0));
    }

    void OnApplicationQuit()
    {
        Debug.Log("Radio: quitting after " + m_Frames + " frames");
    }
}
