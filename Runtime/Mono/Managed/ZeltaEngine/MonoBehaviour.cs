namespace ZeltaEngine
{
    // The base of every script component of a game.
    public partial class MonoBehaviour : Behaviour
    {
        public static void print(object message)
        {
            Debug.Log(message);
        }
    }
}
