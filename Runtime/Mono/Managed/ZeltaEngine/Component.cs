namespace ZeltaEngine
{
    public partial class Component : Object
    {
    }
}
