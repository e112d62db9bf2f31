using ZeltaEngine;

// Queries the mesh the asset tool baked and walks an agent across it, round the wall. Every step logs a
// line beginning "PathFinder:" that the end-to-end test reads; the game quits once the agent arrives, or
// after ten seconds without arriving.
public class PathFinder : MonoBehaviour
{
    static readonly Vector3 kTarget = new Vector3(4, 0, -4);
    private NavMeshAgent m_Agent;
    private float m_Started;

    static string Format(Vector3 v)
    {
        return v.x.ToString("0.00") + " " + v.y.ToString("0.00") + " " + v.z.ToString("0.00");
    }

    void Start()
    {
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(new Vector3(-4, 0, -4), kTarget, NavMesh.AllLayers, path);
        Vector3[] corners = path.corners;
        bool roundTheWall = false;
        foreach (Vector3 corner in corners)
            roundTheWall |= corner.z > 3.0f;
        Debug.Log("PathFinder: path " + found + " " + path.status + ", round the wall " + roundTheWall +
                  ", ends at " + Format(corners[corners.Length - 1]));

        NavMeshHit hit;
        Debug.Log("PathFinder: inside the wall " + NavMesh.SamplePosition(new Vector3(0, 0, -1), out hit, 0.3f, NavMesh.AllLayers));
        bool blocked = NavMesh.Raycast(new Vector3(-3, 0, -1), new Vector3(3, 0, -1), out hit, NavMesh.AllLayers);
        Debug.Log("PathFinder: straight across blocked " + blocked + " at x " + hit.position.x.ToString("0.0"));

        // The island beyond the gap is reached over the link alone: switched off, the path stops short.
        OffMeshLink link = (OffMeshLink)GameObject.Find("Gap Link").GetComponent(typeof(OffMeshLink));
        Debug.Log("PathFinder: over the gap " + PathToTheIsland());
        link.activated = false;
        Debug.Log("PathFinder: link off " + PathToTheIsland());
        link.activated = true;

        m_Agent = (NavMeshAgent)GetComponent(typeof(NavMeshAgent));
        Debug.Log("PathFinder: destination set " + m_Agent.SetDestination(kTarget));
        m_Started = Time.time;
    }

    static string PathToTheIsland()
    {
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(new Vector3(4, 0, 0), new Vector3(9, 0, 0), NavMesh.AllLayers, path);
        string corners = "";
        bool onTheIsland = false;
        foreach (Vector3 corner in path.corners)
        {
            corners += " " + corner.x.ToString("0.0");
            onTheIsland |= corner.x > 7.0f;
        }
        return found + " " + path.status + ", on the island " + onTheIsland + ", corners at x" + corners;
    }

    void Update()
    {
        if (!m_Agent.pathPending && m_Agent.hasPath && m_Agent.remainingDistance <= m_Agent.stoppingDistance)
        {
            Debug.Log("PathFinder: arrived at " + Format(transform.position));
            Application.Quit();
        }
        else if (Time.time - m_Started > 10.0f)
        {
            Debug.Log("PathFinder: still walking at " + Format(transform.position));
            Application.Quit();
        }
    }
}
