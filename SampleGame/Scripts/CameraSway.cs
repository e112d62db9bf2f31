using System;
using System.Globalization;
using ZeltaEngine;

// Sways the camera it is on, so that the whole view moves while the game runs: it holds its first view
// for a moment, then turns slowly to the right about the vertical and back, again and again, easing out
// of and into each end. "-hold-camera" on the command line keeps it on its first view, for pictures that
// must be taken from there. When F12 asks for a screenshot, it tells where it faces and how far it has
// turned since the start.
public class CameraSway : MonoBehaviour
{
    public float degrees = 8.0f;
    public float secondsPerSway = 10.0f;
    public float secondsBeforeSway = 1.0f;
    private Quaternion m_FirstView;
    private bool m_Held;
    private bool m_Swaying;
    private float m_Seconds;
    private float m_Yaw;
    private float m_Turned;

    void Start()
    {
        m_FirstView = transform.localRotation;
        m_Held = Array.IndexOf(Environment.GetCommandLineArgs(), "-hold-camera") >= 0;
        if (m_Held)
            Debug.Log("Camera: held on its first view");
    }

    void Update()
    {
        if (!m_Held)
            Sway(Time.deltaTime);
        if (Input.GetKeyDown(KeyCode.F12))
            Debug.Log("Camera: at yaw " + Degrees(m_Yaw) + ", turned " + Degrees(m_Turned) + " degrees in all");
    }

    void Sway(float seconds)
    {
        m_Seconds += seconds;
        float swaying = m_Seconds - secondsBeforeSway;
        // Until then the transform keeps its first view untouched.
        if (swaying <= 0.0f)
            return;
        if (!m_Swaying)
            Debug.Log("Camera: swaying " + degrees + " degrees to the right and back every " + secondsPerSway + " seconds");
        m_Swaying = true;
        // From 0 to degrees and back, at rest at either end: the start eases in from the first view.
        float yaw = degrees * 0.5f * (1.0f - Mathf.Cos(2.0f * Mathf.PI * swaying / secondsPerSway));
        m_Turned += Mathf.Abs(yaw - m_Yaw);
        m_Yaw = yaw;
        transform.localRotation = Quaternion.AngleAxis(yaw, Vector3.up) * m_FirstView;
    }

    static string Degrees(float value)
    {
        return value.ToString("0.00", CultureInfo.InvariantCulture);
    }
}
