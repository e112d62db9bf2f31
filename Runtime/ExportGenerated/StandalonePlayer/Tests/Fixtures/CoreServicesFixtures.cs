using System;
using ZeltaEngine;
using Object = ZeltaEngine.Object;

namespace TestGame
{
    // A script-defined data object.
    public class SavedSettings : ScriptableObject
    {
        public int volume = 7;
    }

    // A behaviour: not a data object.
    public class NotSettings : MonoBehaviour
    {
    }

    // What scripts ask of the services that are not components: data objects they make, the resource
    // folders, asset bundles by type, the profiler and the reproduction hook the player does not carry,
    // and the cursor.
    public static class CoreServicesFixture
    {
        static string Id(Object o)
        {
            return o == null ? "null" : "alive";
        }

        // By name, by type and by new (alive, named, dirtied); then a behaviour's class by name, a class
        // without a script, null arguments; the last one destroyed, then dirtied.
        public static string MakeSettings()
        {
            ScriptableObject byName = ScriptableObject.CreateInstance("SavedSettings");
            SavedSettings byType = ScriptableObject.CreateInstance<SavedSettings>();
            SavedSettings made = new SavedSettings();
            made.name = "made";
            made.SetDirty();
            string read = Id(byName) + " " + ((SavedSettings)byName).volume + " " + Id(byType) + " " + Id(made) +
                          " " + made.name + " " + made.volume + " | " + Id(ScriptableObject.CreateInstance("NotSettings")) +
                          " " + Id(ScriptableObject.CreateInstance("MissingSettings")) + " " +
                          Id(ScriptableObject.CreateInstance((string)null)) + " " +
                          Id(ScriptableObject.CreateInstance((Type)null));
            Object.DestroyImmediate(byName);
            Object.DestroyImmediate(byType);
            Object.DestroyImmediate(made);
            return read + " | " + Outcome.Of(() => { made.SetDirty(); return "dirtied"; });
        }

        static string Names(Object[] objects)
        {
            if (objects == null)
                return "null";
            string[] names = new string[objects.Length];
            for (int i = 0; i < objects.Length; ++i)
                names[i] = objects[i] == null ? "null" : objects[i].name + ":" + objects[i].GetType().Name;
            return "[" + string.Join(" ", names) + "]";
        }

        // The prefab by path (any case) as itself, cloned, as its rigid body and as a texture it is not; a
        // texture by path; the folders a, A and everything; null arguments.
        public static string LoadResources()
        {
            GameObject prefab = (GameObject)Resources.Load("Prefabs/Crate");
            GameObject clone = (GameObject)Object.Instantiate(prefab);
            string read = prefab.name + " " + clone.name + " " + (clone.rigidbody != null) + " " +
                          Names(new Object[] { Resources.Load("prefabs/crate", typeof(Rigidbody)) }) + " " +
                          Id(Resources.Load("prefabs/crate", typeof(Texture2D))) + " " +
                          Names(new Object[] { Resources.Load("textures/grass", typeof(Texture2D)) }) + " | " +
                          Names(Resources.LoadAll("a", typeof(Object))) + " " +
                          Names(Resources.LoadAll("A", typeof(Texture2D))) + " " +
                          Resources.LoadAll("", typeof(Object)).Length + " " +
                          Resources.LoadAll("", typeof(Rigidbody)).Length + " | " +
                          Id(Resources.Load(null)) + " " + Names(Resources.LoadAll(null)) + " " +
                          Outcome.Of(() => Id(Resources.Load("prefabs/crate", null))) + " " +
                          Outcome.Of(() => Names(Resources.LoadAll("a", null))) + " " +
                          Id(Resources.LoadAssetAtPath("Assets/x.png", typeof(Object)));
            Object.DestroyImmediate(clone);
            return read;
        }

        // Every texture of the bundle (the prefabs, their materials unread), then one prefab as its
        // renderer; null arguments.
        public static string LoadBundleTextures(AssetBundle bundle)
        {
            return Names(bundle.LoadAll(typeof(Texture2D))) + " " + bundle.LoadAll(typeof(Texture)).Length;
        }

        public static string LoadBundleRenderer(AssetBundle bundle)
        {
            Renderer renderer = (Renderer)bundle.Load("Prefab 7", typeof(Renderer));
            return renderer.gameObject.name + " " + renderer.sharedMaterial.name + " " +
                   Id(bundle.Load("prefab 7", typeof(Texture2D))) + " " + Id(bundle.Load(null, typeof(Object))) +
                   " " + Outcome.Of(() => Id(bundle.Load("prefab 7", null))) + " " +
                   Outcome.Of(() => Names(bundle.LoadAll(null)));
        }

        // Reads of the profiler, then each setter.
        public static string UseProfiler()
        {
            string read = Profiler.supported + " " + Profiler.enabled + " " + Profiler.enableBinaryLog + " " +
                          (Profiler.logFile == null) + " " + Profiler.usedHeapSize + " " +
                          Profiler.GetRuntimeMemorySize(null) + " " + Profiler.GetMonoHeapSize() + " " +
                          Profiler.GetMonoUsedSize();
            Profiler.BeginSample("sample");
            Profiler.EndSample();
            Profiler.enabled = true;
            Profiler.enableBinaryLog = true;
            Profiler.logFile = "profile.log";
            return read + " " + Profiler.enabled;
        }

        public static string CaptureReproductionScreenshot()
        {
            return Outcome.Of(() => { ZeltaEngineInternal.Reproduction.CaptureScreenshot(); return "captured"; });
        }

        public static void SetCursor(Texture2D texture, float x, float y, int mode)
        {
            Cursor.SetCursor(texture, new Vector2(x, y), (CursorMode)mode);
        }

        // Resources.UnloadAsset of the objects of a scene game object (its transform, rigid body, collider,
        // script behaviour, the game object and its camera), each refused and still there after; then the
        // game object destroyed whole. The class of each object in turn (or "gone"), and "destroyed".
        public static string UnloadSceneObjects()
        {
            GameObject crate = new GameObject("Crate");
            Object[] sceneObjects = {
                crate.transform, crate.AddComponent(typeof(Rigidbody)), crate.AddComponent(typeof(BoxCollider)),
                crate.AddComponent(typeof(HostileSceneBehaviour)), crate, crate.AddComponent(typeof(Camera)),
            };
            foreach (Object sceneObject in sceneObjects)
                Resources.UnloadAsset(sceneObject);
            string kept = "";
            foreach (Object sceneObject in sceneObjects)
                kept += (sceneObject != null ? sceneObject.GetType().Name : "gone") + " ";
            Object.DestroyImmediate(crate);
            return kept + (crate == null ? "destroyed" : "kept");
        }
    }
}
