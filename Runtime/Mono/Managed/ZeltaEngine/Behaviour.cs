namespace ZeltaEngine
{
    public class Behaviour : Component
    {
    }
}
