using System;
using ZeltaEngine;

namespace TestGame
{
    public class MessageReceiver : MonoBehaviour
    {
        public static int received;

        void OnPing(int value)
        {
            received += value;
        }
    }

    public static class BaseClassFixture
    {
        // Instantiate of any object.
        public static ZeltaEngine.Object Clone(ZeltaEngine.Object original) { return ZeltaEngine.Object.Instantiate(original); }
        public static string NameOf(ZeltaEngine.Object target) { return Outcome.Of(() => target.name); }
        public static string Describe(ZeltaEngine.Object target) { return target.ToString(); }
        public static GameObject Create(string name) { return new GameObject(name); }
        public static GameObject CreateUnnamed() { return new GameObject(); }
        public static GameObject CreateWithLoneSurrogates() { return new GameObject("a\uD800b\uDC00c\uD83D\uDE00"); }
        public static string FindWithNullTag()
        {
            return Outcome.Of(() => (GameObject.FindGameObjectWithTag(null) == null ? "none" : "found") + " " +
                                    GameObject.FindGameObjectsWithTag(null).Length);
        }
        public static string IsNull(ZeltaEngine.Object target) { return target == null ? "null" : "alive"; }
        public static string DestroyNull() { return Outcome.Of(() => { ZeltaEngine.Object.Destroy(null); }); }

        public static string ActiveAndTag(Component component)
        {
            return Outcome.Of(() => component.active) + " | " + Outcome.Of(() => component.tag);
        }

        public static string StaticAfterSet(GameObject gameObject)
        {
            gameObject.isStatic = true;
            return gameObject.isStatic ? "static" : "not static";
        }

        // What the receivers got so far.
        public static int Ping(GameObject gameObject, string method, int value)
        {
            gameObject.SendMessage(method, value, SendMessageOptions.RequireReceiver);
            return MessageReceiver.received;
        }

        public static Transform TransformOf(Component component) { return component.transform; }
        public static GameObject GameObjectOf(Component component) { return component.gameObject; }
        public static Component AddByType(GameObject gameObject) { return gameObject.AddComponent(typeof(MessageReceiver)); }
        public static GameObject FindPath(string path) { return GameObject.Find(path); }
        public static int CountOfType() { return ZeltaEngine.Object.FindObjectsOfType(typeof(MessageReceiver)).Length; }
    }
}
