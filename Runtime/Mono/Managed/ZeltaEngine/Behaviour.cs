namespace ZeltaEngine
{
    public partial class Behaviour : Component
    {
    }
}
