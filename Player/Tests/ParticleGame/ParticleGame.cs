using ZeltaEngine;

// Reports every tenth frame how many particles the system on its game object holds, and its quitting.
public class ParticleCounter : MonoBehaviour
{
    private int m_Frames;
    private ParticleSystem m_System;

    void Awake()
    {
        m_System = (ParticleSystem)GetComponent(typeof(ParticleSystem));
    }

    void Update()
    {
        m_Frames++;
        if (m_Frames % 10 == 0)
            Debug.Log("ParticleCounter: frame " + m_Frames + " particles " + m_System.particleCount);
    }

    void OnApplicationQuit()
    {
        Debug.Log("ParticleCounter: quitting after " + m_Frames + " frames");
    }
}
