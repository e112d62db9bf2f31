// Size and expand options of GUILayout's controls and groups: a fixed, least or largest width or height,
// or whether the entry takes a share of its group's free length.
namespace ZeltaEngine
{
    public sealed class GUILayoutOption
    {
        // Width and height alternate, so that the low bit is the axis (1 vertical) and the rest the kind.
        internal enum Type
        {
            FixedWidth = 0,
            FixedHeight = 1,
            MinWidth = 2,
            MinHeight = 3,
            MaxWidth = 4,
            MaxHeight = 5,
            StretchWidth = 6,
            StretchHeight = 7,
        }
        internal const int kFixed = 0, kMin = 1, kMax = 2, kStretch = 3;

        internal readonly Type type;
        internal readonly float value;

        internal GUILayoutOption(Type type, float value)
        {
            this.type = type;
            this.value = value;
        }
    }

    public partial class GUILayout
    {
        public static GUILayoutOption Width(float width) { return new GUILayoutOption(GUILayoutOption.Type.FixedWidth, width); }
        public static GUILayoutOption Height(float height) { return new GUILayoutOption(GUILayoutOption.Type.FixedHeight, height); }
        public static GUILayoutOption MinWidth(float minWidth) { return new GUILayoutOption(GUILayoutOption.Type.MinWidth, minWidth); }
        public static GUILayoutOption MaxWidth(float maxWidth) { return new GUILayoutOption(GUILayoutOption.Type.MaxWidth, maxWidth); }
        public static GUILayoutOption MinHeight(float minHeight) { return new GUILayoutOption(GUILayoutOption.Type.MinHeight, minHeight); }
        public static GUILayoutOption MaxHeight(float maxHeight) { return new GUILayoutOption(GUILayoutOption.Type.MaxHeight, maxHeight); }
        public static GUILayoutOption ExpandWidth(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.StretchWidth, expand ? 1 : 0); }
        public static GUILayoutOption ExpandHeight(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.StretchHeight, expand ? 1 : 0); }
    }
}
