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
    }
}
