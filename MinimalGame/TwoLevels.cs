using ZeltaEngine;

// Level 0 of the two-level game: the walker's character controller walks it forward while the sparks
// fly and the beep plays; two seconds in, the script says what it saw, takes a screenshot and loads
// level 1.
public class Walker : MonoBehaviour
{
    public float speed = 1;
    public ParticleSystem sparks;

    CharacterController m_Controller;
    float m_Walked;

    void Start()
    {
        m_Controller = GetComponent<CharacterController>();
        AudioClip clip = GetComponent<AudioSource>().clip;
        Debug.Log("Two levels: level " + Application.loadedLevel + ", screen " + Screen.width + " x " + Screen.height);
        Debug.Log("Two levels: clip " + clip.name + ", " + clip.length.ToString("0.00") + " s at " + clip.frequency + " Hz");
    }

    void Update()
    {
        // SimpleMove: metres a second along the ground, with gravity; Move would take metres this frame.
        m_Controller.SimpleMove(Vector3.forward * speed);
        m_Walked += Time.deltaTime;
        if (m_Walked < 2)
            return;
        Debug.Log("Two levels: walked to z " + transform.position.z.ToString("0.0") + ", grounded " + m_Controller.isGrounded);
        Debug.Log("Two levels: " + sparks.particleCount + " sparks in the air");
        // A relative name lands in the data folder.
        Application.CaptureScreenshot("level0.png");
        Application.LoadLevel(1);
        enabled = false;
    }
}

// Level 1: the seeker's navigation agent walks round the block to the target, then the game quits.
public class Seeker : MonoBehaviour
{
    public Vector3 target;

    NavMeshAgent m_Agent;
    float m_Aside; // the farthest the walk strayed from the straight line z = 0

    void Start()
    {
        m_Agent = GetComponent<NavMeshAgent>();
        Debug.Log("Two levels: level " + Application.loadedLevel + ", path found " + m_Agent.SetDestination(target));
    }

    void Update()
    {
        m_Aside = Mathf.Max(m_Aside, Mathf.Abs(transform.position.z));
        if (m_Agent.pathPending || m_Agent.remainingDistance > m_Agent.stoppingDistance)
            return;
        Vector3 at = transform.position;
        Debug.Log("Two levels: arrived at x " + at.x.ToString("0.0") + " z " + at.z.ToString("0.0") + ", " + m_Aside.ToString("0.0") + " m aside at most");
        enabled = false;
        Application.Quit();
    }
}
