using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    // The navigation queries, paths and agent settings as a script sees them.
    public static class NavigationFixture
    {
        static string Describe(bool found, NavMeshHit hit)
        {
            return found + " " + hit.hit + " " + hit.distance + " " + hit.position.x + " " + hit.position.y + " " +
                   hit.position.z;
        }

        public static string SamplePosition()
        {
            return Outcome.Of(() =>
            {
                NavMeshHit hit;
                bool found = NavMesh.SamplePosition(new Vector3(1, 2, 3), out hit, 10, NavMesh.AllLayers);
                return Describe(found, hit);
            });
        }

        public static string Raycast()
        {
            return Outcome.Of(() =>
            {
                NavMeshHit hit;
                bool found = NavMesh.Raycast(new Vector3(0, 0, 0), new Vector3(3, 4, 0), out hit, NavMesh.AllLayers);
                return Describe(found, hit);
            });
        }

        public static string Layers()
        {
            return Outcome.Of(() =>
            {
                NavMesh.AddOffMeshLinks();
                NavMesh.RestoreNavMesh();
                Vector3[] vertices;
                int[] indices;
                NavMesh.Triangulate(out vertices, out indices);
                return NavMesh.GetNavMeshLayerFromName("Jump") + " " + NavMesh.GetNavMeshLayerFromName("No Such Layer") +
                       " " + NavMesh.GetLayerCost(2) + " " + vertices.Length + " " + indices.Length;
            });
        }

        public static string NewPath()
        {
            return Outcome.Of(() =>
            {
                NavMeshPath path = new NavMeshPath();
                bool found = NavMesh.CalculatePath(new Vector3(0, 0, 0), new Vector3(1, 1, 1), NavMesh.AllLayers, path);
                return found + " " + path.status + " " + path.corners.Length;
            });
        }

        // DestroyNavMeshPath is the finaliser's; a script reaches it only through reflection.
        public static string StatusAfterDestroy()
        {
            NavMeshPath path = new NavMeshPath();
            typeof(NavMeshPath).GetMethod("DestroyNavMeshPath", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(path, null);
            return Outcome.Of(() => path.status.ToString()) + " / " + Outcome.Of(() => path.corners.Length.ToString());
        }

        public static string Settings(NavMeshAgent agent, float speed, float stoppingDistance)
        {
            return Outcome.Of(() =>
            {
                agent.speed = speed;
                agent.stoppingDistance = stoppingDistance;
                return agent.speed + " " + agent.stoppingDistance;
            });
        }

        public static string Obstacle(NavMeshObstacle obstacle)
        {
            return Outcome.Of(() =>
            {
                obstacle.radius = 1.5f;
                obstacle.height = 4;
                obstacle.velocity = new Vector3(1, 0, 2);
                return obstacle.radius + " " + obstacle.height + " " + obstacle.velocity.x + " " + obstacle.velocity.z;
            });
        }

        // Sizes and velocities that are not finite leave the obstacle as it was.
        public static string ObstacleBadArguments(NavMeshObstacle obstacle)
        {
            return Outcome.Of(() =>
            {
                obstacle.radius = float.NaN;
                obstacle.height = float.PositiveInfinity;
                obstacle.velocity = new Vector3(float.NaN, 0, float.NegativeInfinity);
                return obstacle.radius + " " + obstacle.height + " " + obstacle.velocity.x + " " + obstacle.velocity.z;
            });
        }

        public static string Link(OffMeshLink link)
        {
            return Outcome.Of(() =>
            {
                link.activated = false;
                link.costOverride = 3;
                string overridden = link.activated + " " + link.costOverride + " " + link.occupied;
                link.costOverride = -1;
                return overridden + " / " + link.costOverride;
            });
        }

        // The link data of no link names no link component.
        public static string NoLinkData()
        {
            return Outcome.Of(() => (new OffMeshLinkData().offMeshLink == null).ToString());
        }

        static string XZ(Vector3 v)
        {
            return v.x.ToString("0.0") + " " + v.z.ToString("0.0");
        }

        // On the baked floor with its wall (NavigationMesh.txt): a path round the wall's end at z = 3, and
        // the point queries on either side of the wall, which the mesh keeps 0.4 away from.
        public static string BakedQueries()
        {
            return Outcome.Of(() =>
            {
                NavMeshPath path = new NavMeshPath();
                bool found = NavMesh.CalculatePath(new Vector3(-4, 0, -4), new Vector3(4, 0, -4), NavMesh.AllLayers, path);
                Vector3[] corners = path.corners;
                bool roundTheWall = false;
                foreach (Vector3 corner in corners)
                    roundTheWall |= corner.z > 3;
                NavMeshHit sampled, inWall, ray, edge;
                bool onFloor = NavMesh.SamplePosition(new Vector3(3, 1, 3), out sampled, 2, NavMesh.AllLayers);
                bool wall = NavMesh.SamplePosition(new Vector3(0, 0, -1), out inWall, 0.3f, NavMesh.AllLayers);
                bool blocked = NavMesh.Raycast(new Vector3(-3, 0, -1), new Vector3(3, 0, -1), out ray, NavMesh.AllLayers);
                bool edgeFound = NavMesh.FindClosestEdge(new Vector3(-2, 0, -1), out edge, NavMesh.AllLayers);
                Vector3[] vertices;
                int[] indices;
                NavMesh.Triangulate(out vertices, out indices);
                return found + " " + path.status + " " + roundTheWall + " " + XZ(corners[corners.Length - 1]) +
                       " / sample " + onFloor + " " + XZ(sampled.position) + " / in the wall " + wall +
                       " / ray " + blocked + " " + XZ(ray.position) + " / edge " + edgeFound + " " +
                       edge.distance.ToString("0.0") + " / triangles " + (indices.Length > 0 && indices.Length % 3 == 0);
            });
        }

        // The path round the wall: its status and corners.
        static string BakedPathRoundTheWall()
        {
            NavMeshPath path = new NavMeshPath();
            NavMesh.CalculatePath(new Vector3(-4, 0, -4), new Vector3(4, 0, -4), NavMesh.AllLayers, path);
            string described = path.status.ToString();
            foreach (Vector3 corner in path.corners)
                described += " " + XZ(corner);
            return described;
        }

        // Costs no path search can use, set on the floor's layer: each is refused, and the cost and the
        // path round the wall stay as they were. The cost is put back for the tests after this one.
        public static string RefusedLayerCosts()
        {
            return Outcome.Of(() =>
            {
                string before = BakedPathRoundTheWall(), seen = "";
                foreach (float cost in new float[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity, -5f, float.MaxValue })
                {
                    NavMesh.SetLayerCost(0, cost);
                    seen += NavMesh.GetLayerCost(0) + (BakedPathRoundTheWall() == before ? " same / " : " changed / ");
                }
                NavMesh.SetLayerCost(0, 1f);
                return seen + before.StartsWith("PathComplete");
            });
        }

        // Not-a-number and huge positions and distances, one query each.
        public static string[] BadArguments()
        {
            Vector3 nan = new Vector3(float.NaN, 0, 0), huge = new Vector3(1e30f, 1e30f, 1e30f);
            Vector3 inf = new Vector3(float.PositiveInfinity, 0, 0), start = new Vector3(-4, 0, -4);
            NavMeshPath path = new NavMeshPath();
            NavMeshHit hit = new NavMeshHit();
            return new string[] {
                Outcome.Of(() => NavMesh.CalculatePath(nan, start, NavMesh.AllLayers, path) + " " + path.corners.Length),
                Outcome.Of(() => NavMesh.CalculatePath(start, huge, NavMesh.AllLayers, path) + " " + path.corners.Length),
                Outcome.Of(() => NavMesh.CalculatePath(start, inf, NavMesh.AllLayers, path) + " " + path.corners.Length),
                Outcome.Of(() => NavMesh.SamplePosition(nan, out hit, 1, NavMesh.AllLayers) + " " + hit.hit),
                Outcome.Of(() => NavMesh.SamplePosition(start, out hit, float.NaN, NavMesh.AllLayers) + " " + hit.hit),
                Outcome.Of(() => NavMesh.SamplePosition(start, out hit, 1e30f, NavMesh.AllLayers) + " " + hit.hit),
                Outcome.Of(() => NavMesh.SamplePosition(huge, out hit, float.PositiveInfinity, NavMesh.AllLayers) + " " + hit.hit),
                Outcome.Of(() => NavMesh.Raycast(start, nan, out hit, NavMesh.AllLayers).ToString()),
                Outcome.Of(() => NavMesh.Raycast(start, huge, out hit, NavMesh.AllLayers).ToString()),
                Outcome.Of(() => NavMesh.FindClosestEdge(nan, out hit, NavMesh.AllLayers).ToString()),
            };
        }

        public static string AgentGo(NavMeshAgent agent, Vector3 target)
        {
            return Outcome.Of(() => agent.SetDestination(target) + " " + agent.pathPending);
        }

        public static string AgentState(NavMeshAgent agent)
        {
            return Outcome.Of(() =>
            {
                NavMeshPath path = new NavMeshPath();
                bool found = agent.CalculatePath(new Vector3(-4, 0, -4), path);
                return agent.hasPath + " " + agent.pathStatus + " " + agent.remainingDistance.ToString("0.0") + " " +
                       XZ(agent.destination) + " / back " + found + " " + path.status + " " + path.corners.Length;
            });
        }

        // Every result a text: false answers, or the exception a bad argument raised.
        public static string[] AgentBadArguments(NavMeshAgent agent)
        {
            Vector3 nan = new Vector3(float.NaN, 0, 0), huge = new Vector3(1e30f, 0, 1e30f);
            NavMeshPath path = new NavMeshPath();
            NavMeshHit hit;
            return new string[] {
                Outcome.Of(() => agent.SetDestination(nan).ToString()),
                Outcome.Of(() => agent.SetDestination(huge).ToString()),
                Outcome.Of(() => agent.CalculatePath(nan, path) + " " + path.corners.Length),
                Outcome.Of(() => agent.Raycast(huge, out hit).ToString()),
                Outcome.Of(() => agent.Warp(nan).ToString()),
                Outcome.Of(() => { agent.Move(nan); return XZ(agent.nextPosition); }),
                Outcome.Of(() => { agent.speed = float.NaN; return agent.speed.ToString(); }),
            };
        }
    }
}
