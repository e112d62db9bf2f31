using ZeltaEngine;

// The minimal game's one script: the left and right arrow keys (or A and D) turn the cube, the button
// scores a point, and the score is kept in the player preferences from one run to the next.
public class CubeGame : MonoBehaviour
{
    public float degreesPerSecond = 90;

    float m_Angle;
    bool m_Turning;
    int m_Score;

    void Start()
    {
        m_Score = PlayerPrefs.GetInt("Score", 0);
        Debug.Log("Cube game: score " + m_Score);
    }

    void Update()
    {
        // "Horizontal" is one of the default input axes: -1 to 1, eased in and out over a third of a second.
        float turn = Input.GetAxis("Horizontal");
        if (turn != 0)
        {
            m_Angle = (m_Angle + turn * degreesPerSecond * Time.deltaTime) % 360;
            transform.localRotation = Quaternion.AngleAxis(m_Angle, Vector3.up);
            m_Turning = true;
        }
        else if (m_Turning)
        {
            m_Turning = false;
            Debug.Log("Cube game: turned to " + Mathf.RoundToInt(m_Angle) + " degrees");
        }
    }

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 24), "Score: " + m_Score);
        if (GUI.Button(new Rect(10, 40, 140, 30), "Score a point"))
        {
            ++m_Score;
            PlayerPrefs.SetInt("Score", m_Score);
            Debug.Log("Cube game: score " + m_Score);
        }
    }
}
