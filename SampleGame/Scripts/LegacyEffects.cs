using ZeltaEngine;

// Shapes the sample's line once: a zigzag of four equal segments high on the left, red at its start
// fading to blue at its end, 0.12 m wide.
public class LineShaper : MonoBehaviour
{
    // World points, 4 m in front of the camera (SampleGame.folder's line object has no offset).
    public static readonly Vector3[] Points = {
        new Vector3(-2.7f, 2.85f, -6.0f), new Vector3(-2.2f, 3.1f, -6.0f),
        new Vector3(-1.7f, 2.85f, -6.0f), new Vector3(-1.2f, 3.1f, -6.0f)
    };

    void Start()
    {
        LineRenderer line = GetComponent<LineRenderer>();
        line.SetVertexCount(Points.Length);
        for (int i = 0; i < Points.Length; ++i)
            line.SetPosition(i, Points[i]);
        line.SetColors(new Color(1, 0, 0, 1), new Color(0, 0, 1, 1));
        line.SetWidth(0.12f, 0.12f);
        Debug.Log("Line: shaped through " + Points.Length + " points");
    }
}

// The legacy sparks' script: logs the first particle that hits something, with what it hit.
public class SparksReporter : MonoBehaviour
{
    bool reported;

    void OnParticleCollision(GameObject other)
    {
        if (reported)
            return;
        reported = true;
        Debug.Log("Sparks: first OnParticleCollision with " + other.name);
    }
}
