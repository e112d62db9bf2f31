using ZeltaEngine;

// Sends its object's navigation agent to the target and reports the walk: "Nav Walker: at x y z" twice a
// second, then "Nav Walker: arrived at x y z, d to go" once the remaining distance is within the agent's
// stopping distance.
public class NavigationWalker : MonoBehaviour
{
    public Vector3 target = new Vector3(2, 0, 5);
    private NavMeshAgent m_Agent;
    private float m_NextReport;
    private bool m_Arrived;

    static string Format(Vector3 v)
    {
        return v.x.ToString("0.00") + " " + v.y.ToString("0.00") + " " + v.z.ToString("0.00");
    }

    void Start()
    {
        m_Agent = GetComponent<NavMeshAgent>();
        Debug.Log("Nav Walker: heading for " + Format(target) + ": " + m_Agent.SetDestination(target));
    }

    void Update()
    {
        if (m_Arrived)
            return;
        if (Time.time >= m_NextReport)
        {
            Debug.Log("Nav Walker: at " + Format(transform.position));
            m_NextReport = Time.time + 0.5f;
        }
        if (!m_Agent.pathPending && m_Agent.remainingDistance <= m_Agent.stoppingDistance)
        {
            m_Arrived = true;
            Debug.Log("Nav Walker: arrived at " + Format(transform.position) + ", " +
                      m_Agent.remainingDistance.ToString("0.00") + " to go");
        }
    }
}
