// The terrain component: draws its terrain data through a native terrain renderer, its trees through a
// native tree renderer and its grass and detail objects through a native detail renderer. The cameras call
// CullAllTerrains while they cull, which chooses every terrain's patches (step 1), matches neighbouring
// patches (step 2, across the terrains set as neighbours too) and queues the patches to draw (step 3),
// each step over all terrains before the next; then each terrain's grass and detail objects are drawn and
// its trees queued.
using System;
using System.Collections.Generic;

namespace ZeltaEngine
{
    // What a terrain data tells its users with OnTerrainChanged.
    [Flags]
    internal enum TerrainChangedFlags
    {
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256
    }

    public sealed class Terrain : MonoBehaviour
    {
        [SerializeField] private TerrainData m_TerrainData;
        [SerializeField] private float m_HeightmapPixelError = 5.0f;
        [SerializeField] private float m_BasemapDistance = 1000.0f;
        [SerializeField] private bool m_CastShadows = true;
        [SerializeField] private Material m_MaterialTemplate;
        [SerializeField] private float m_DetailObjectDistance = 80.0f;
        [SerializeField] private float m_DetailObjectDensity = 1.0f;
        [SerializeField] private float m_TreeDistance = 5000.0f;
        [SerializeField] private float m_TreeBillboardDistance = 50.0f;
        [SerializeField] private float m_TreeCrossFadeLength = 5.0f;
        [SerializeField] private int m_TreeMaximumFullLODCount = 50;

        static readonly List<Terrain> s_ActiveTerrains = new List<Terrain>();

        TerrainRenderer m_Renderer;
        DetailRenderer m_DetailRenderer;
        TreeRenderer m_TreeRenderer;
        Vector3 m_RendererPosition;
        int m_RendererResolution;
        Terrain m_LeftNeighbor, m_TopNeighbor, m_RightNeighbor, m_BottomNeighbor;

        public TerrainData terrainData
        {
            get { return m_TerrainData; }
            set
            {
                if (enabled && m_TerrainData != null)
                    m_TerrainData.RemoveUser(gameObject);
                m_TerrainData = value;
                if (enabled && m_TerrainData != null)
                    m_TerrainData.AddUser(gameObject);
                ReleaseRenderer();
            }
        }

        // Pixels of error a patch may show before it splits.
        public float heightmapPixelError { get { return m_HeightmapPixelError; } set { m_HeightmapPixelError = value; } }
        // Nearer than this the patches draw their splats, farther the base map.
        public float basemapDistance { get { return m_BasemapDistance; } set { m_BasemapDistance = value; } }
        public bool castShadows { get { return m_CastShadows; } set { m_CastShadows = value; } }
        public Material materialTemplate { get { return m_MaterialTemplate; } set { m_MaterialTemplate = value; } }
        // Grass and detail objects are drawn up to this distance from the camera.
        public float detailObjectDistance { get { return m_DetailObjectDistance; } set { m_DetailObjectDistance = value; } }
        // The share (0..1) of the painted detail instances that are drawn.
        public float detailObjectDensity { get { return m_DetailObjectDensity; } set { m_DetailObjectDensity = value; } }
        // Farther trees are not drawn.
        public float treeDistance { get { return m_TreeDistance; } set { m_TreeDistance = value; } }
        // Farther trees are drawn as billboards.
        public float treeBillboardDistance { get { return m_TreeBillboardDistance; } set { m_TreeBillboardDistance = value; } }
        // Over this length past the billboard distance mesh trees fade into billboards.
        public float treeCrossFadeLength { get { return m_TreeCrossFadeLength; } set { m_TreeCrossFadeLength = value; } }
        // The most trees drawn as meshes; the farthest of the rest become billboards.
        public int treeMaximumFullLODCount { get { return m_TreeMaximumFullLODCount; } set { m_TreeMaximumFullLODCount = value; } }

        // The terrain enabled last of those still enabled; null when none is.
        public static Terrain activeTerrain
        {
            get { return s_ActiveTerrains.Count > 0 ? s_ActiveTerrains[s_ActiveTerrains.Count - 1] : null; }
        }

        // The ground's height under a world position, above the terrain's own position (add
        // transform.position.y for a world height). Positions beyond the edges take the nearest edge's
        // height; a terrain without data is flat at 0.
        public float SampleHeight(Vector3 worldPosition)
        {
            if (m_TerrainData == null)
                return 0;
            Vector3 local = worldPosition - transform.position;
            Vector3 size = m_TerrainData.size;
            return m_TerrainData.GetInterpolatedHeight(Mathf.Clamp01(local.x / size.x),
                                                       Mathf.Clamp01(local.z / size.z));
        }

        // The terrains beside this one (null for none), whose border patches this one's must meet.
        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            m_LeftNeighbor = left;
            m_TopNeighbor = top;
            m_RightNeighbor = right;
            m_BottomNeighbor = bottom;
        }

        void OnEnable()
        {
            if (m_TerrainData != null)
                m_TerrainData.AddUser(gameObject);
            s_ActiveTerrains.Add(this);
        }

        void OnDisable()
        {
            s_ActiveTerrains.Remove(this);
            if (m_TerrainData != null)
                m_TerrainData.RemoveUser(gameObject);
            ReleaseRenderer();
        }

        void OnTerrainChanged(TerrainChangedFlags flags)
        {
            if (m_DetailRenderer != null)
            {
                if ((flags & TerrainChangedFlags.FlushEverythingImmediately) != 0)
                    m_DetailRenderer.ReloadAllDetails();
                else if ((flags & TerrainChangedFlags.RemoveDirtyDetailsImmediately) != 0)
                    m_DetailRenderer.ReloadDirtyDetails();
            }
            if (m_Renderer == null)
                return;
            if ((flags & TerrainChangedFlags.WillBeDestroyed) != 0)
            {
                ReleaseRenderer();
                return;
            }
            // New prototypes need a new tree renderer (its imposter has a cell per prototype).
            if ((flags & TerrainChangedFlags.FlushEverythingImmediately) != 0)
                ReleaseTreeRenderer();
            else if ((flags & TerrainChangedFlags.TreeInstances) != 0 && m_TreeRenderer != null)
                m_TreeRenderer.ReloadTrees();
            if ((flags & TerrainChangedFlags.FlushEverythingImmediately) != 0 ||
                m_TerrainData.heightmapResolution != m_RendererResolution)
                ReloadAll();
            else if ((flags & TerrainChangedFlags.Heightmap) != 0)
            {
                m_Renderer.ReloadPrecomputedError();
                m_Renderer.ReloadBounds();
            }
            else if ((flags & TerrainChangedFlags.DelayedHeightmapUpdate) != 0)
                m_Renderer.ReloadBounds();
        }

        // A new resolution changes the patches themselves.
        void ReloadAll()
        {
            m_Renderer.ReloadAll();
            m_RendererResolution = m_TerrainData.heightmapResolution;
        }

        void ReleaseRenderer()
        {
            if (m_DetailRenderer != null)
            {
                m_DetailRenderer.Dispose();
                m_DetailRenderer = null;
            }
            ReleaseTreeRenderer();
            if (m_Renderer == null)
                return;
            m_Renderer.Dispose();
            m_Renderer = null;
        }

        void ReleaseTreeRenderer()
        {
            if (m_TreeRenderer == null)
                return;
            m_TreeRenderer.Cleanup();
            m_TreeRenderer = null;
        }

        // The tree renderer at the terrain renderer's position, made on demand.
        TreeRenderer GetTreeRenderer()
        {
            if (m_TreeRenderer == null && m_Renderer != null)
                m_TreeRenderer = new TreeRenderer(m_TerrainData, m_RendererPosition, -1);
            return m_TreeRenderer;
        }

        // The renderer at the terrain's present position, made on demand; null without data.
        TerrainRenderer GetRenderer()
        {
            if (m_TerrainData == null)
                return null;
            Vector3 position = transform.position;
            if (m_Renderer != null && (m_RendererPosition.x != position.x || m_RendererPosition.y != position.y ||
                                       m_RendererPosition.z != position.z))
                ReleaseRenderer();
            if (m_Renderer == null)
            {
                m_Renderer = new TerrainRenderer(GetInstanceID(), m_TerrainData, position, -1);
                m_DetailRenderer = new DetailRenderer(m_TerrainData, position, -1);
                m_RendererPosition = position;
                m_RendererResolution = m_TerrainData.heightmapResolution;
            }
            return m_Renderer;
        }

        // A disabled terrain has no renderer.
        static TerrainRenderer RendererOf(Terrain terrain)
        {
            return terrain != null ? terrain.m_Renderer : null;
        }

        // The terrains that draw for a camera with this culling mask, their renderers made and neighbours set.
        static List<Terrain> PrepareTerrains(int cullingMask, bool shadowCasters)
        {
            List<Terrain> terrains = new List<Terrain>();
            foreach (Terrain terrain in s_ActiveTerrains)
            {
                bool inMask = (cullingMask & (1 << terrain.gameObject.layer)) != 0;
                if (shadowCasters ? (inMask || !terrain.m_CastShadows) : !inMask)
                    continue;
                if (terrain.GetRenderer() != null)
                    terrains.Add(terrain);
            }
            foreach (Terrain terrain in terrains)
                terrain.m_Renderer.SetNeighbors(RendererOf(terrain.m_LeftNeighbor), RendererOf(terrain.m_TopNeighbor),
                                                RendererOf(terrain.m_RightNeighbor), RendererOf(terrain.m_BottomNeighbor));
            return terrains;
        }

        static void DrawTerrains(List<Terrain> terrains, Camera camera)
        {
            foreach (Terrain terrain in terrains)
                terrain.m_Renderer.RenderStep1(camera, 0, terrain.m_HeightmapPixelError, terrain.m_BasemapDistance);
            foreach (Terrain terrain in terrains)
                terrain.m_Renderer.RenderStep2();
            foreach (Terrain terrain in terrains)
                terrain.m_Renderer.RenderStep3(camera, terrain.gameObject.layer, terrain.m_CastShadows,
                                               terrain.m_MaterialTemplate);
        }

        static void DrawTrees(List<Terrain> terrains, Camera camera)
        {
            foreach (Terrain terrain in terrains)
            {
                TreeRenderSettings settings;
                settings.billboardDistance = terrain.m_TreeBillboardDistance;
                settings.treeDistance = terrain.m_TreeDistance;
                settings.crossFadeLength = terrain.m_TreeCrossFadeLength;
                settings.maximumMeshTrees = terrain.m_TreeMaximumFullLODCount;
                settings.layer = terrain.gameObject.layer;
                terrain.GetTreeRenderer().Render(camera, Light.GetLights(LightType.Directional, settings.layer),
                                                 ref settings);
            }
        }

        // Called by the current camera while it culls.
        static void CullAllTerrains(int cullingMask)
        {
            Camera camera = Camera.current;
            if (camera == null)
                return;
            List<Terrain> terrains = PrepareTerrains(cullingMask, false);
            DrawTerrains(terrains, camera);
            foreach (Terrain terrain in terrains)
                terrain.m_DetailRenderer.Render(camera, terrain.m_DetailObjectDistance, terrain.gameObject.layer,
                                                terrain.m_DetailObjectDensity);
            DrawTrees(terrains, camera);
        }

        // Called while a light's shadow map is drawn for the current camera: the shadow-casting terrains the
        // camera does not see queue their patches as well, since their shadows may fall into its view.
        static void CullAllTerrainsShadowCaster(Light light)
        {
            Camera camera = Camera.current;
            if (camera == null || light == null)
                return;
            DrawTerrains(PrepareTerrains(camera.cullingMask, true), camera);
            // Trees outside the view may shadow it, whether or not their terrain is seen.
            foreach (Terrain terrain in s_ActiveTerrains)
            {
                TreeRenderer trees = terrain.m_CastShadows ? terrain.m_TreeRenderer : null;
                if (trees != null)
                    trees.RenderShadowCasters(light, camera, QualitySettings.shadowDistance,
                                              terrain.m_TreeMaximumFullLODCount, terrain.gameObject.layer);
            }
        }
    }
}
