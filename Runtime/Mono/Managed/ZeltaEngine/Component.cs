namespace ZeltaEngine
{
    public class Component : Object
    {
    }
}
