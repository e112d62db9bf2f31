// Scripts whose fields the field-serialization tests transfer. FieldDump.Describe prints every instance
// field (private ones too, nested ones inside braces) so two objects can be compared as text.
// Private fields the tests read back through serialization are never assigned in C#.
#pragma warning disable 0649
using System;
using System.Collections.Generic;
using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    public enum ByteEnum : byte { Low = 1, High = 200 }
    public enum IntEnum { Small = 2, Large = 70000 }
    public enum LongEnum : long { Far = 1L << 40 }

    public class BoolThenInt : MonoBehaviour
    {
        public bool a = true;
        public int b = 0x01020304;
    }

    public class TwoBytes : MonoBehaviour
    {
        public byte first = 1;
        public byte second = 2;
    }

    public class DoubleAndColor32 : MonoBehaviour
    {
        public double precise = 1.0 / 3.0;
        public Color32 tint = new Color32 { r = 1, g = 2, b = 3, a = 4 };
    }

    public class ValueFields : MonoBehaviour
    {
        public bool flag = true;
        public byte small = 7;
        public int number = -5;
        public float ratio = 0.25f;
        public double precise = 1.0 / 3.0;
        public string text = "h\u00e9llo";
        public string nothing;
        public ByteEnum byteEnum = ByteEnum.High;
        public IntEnum intEnum = IntEnum.Large;
        public Vector3 position = new Vector3(1, 2, 3);
        public Vector2 size = new Vector2(4, 5);
        public Vector4 plane;
        public Rect area;
        public Quaternion rotation;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public LayerMask mask;

        // Every field another value than the constructor gave it.
        public void Scramble()
        {
            flag = false;
            small = 250;
            number = 123456789;
            ratio = -7.5f;
            precise = Math.PI;
            text = "\u00fcber \u4e16\u754c";
            nothing = "now set";
            byteEnum = ByteEnum.Low;
            intEnum = IntEnum.Small;
            position = new Vector3(-1, -2, -3);
            size = new Vector2(0.5f, 0.75f);
            plane = FieldDump.Make<Vector4>(1f, 2f, 3f, 4f);
            area = FieldDump.Make<Rect>(10f, 20f, 30f, 40f);
            rotation = FieldDump.Make<Quaternion>(0.5f, 0.5f, 0.5f, 0.5f);
            matrix = FieldDump.Make<Matrix4x4>(1f, 2f, 3f, 4f, 5f, 6f, 7f, 8f, 9f, 10f, 11f, 12f, 13f, 14f, 15f, 16f);
            bounds = FieldDump.Make<Bounds>(new Vector3(1, 1, 1), new Vector3(2, 3, 4));
            color = FieldDump.Make<Color>(0.1f, 0.2f, 0.3f, 0.4f);
            color32 = new Color32 { r = 10, g = 20, b = 30, a = 40 };
            mask = FieldDump.Make<LayerMask>(0x12345);
        }
    }

    // The same fields in an older shape: "renamed" kept, "widened" stored as an int, "dropped" gone.
    public class OlderFields : MonoBehaviour
    {
        public int widened = 42;
        public int kept = 5;
        public string absent;
        public int dropped = 9;
    }

    public class NewerFields : MonoBehaviour
    {
        public float widened = -1f;
        public int kept = -1;
        public string absent;
        public int added = 77;
    }

    public delegate void Callback();

    public class Selection : MonoBehaviour
    {
        public int visible;
        private int hidden;
        [SerializeField] private int marked;
        protected int family;
        internal int assembly;
        protected internal int familyOrAssembly;
        public static int shared;
        public const int constant = 3;
        public readonly int fixedValue;
        [NonSerialized] public int transientValue;
        public long wide;
        public short narrow;
        public char letter;
        public uint unsignedValue;
        public object anything;
        public Callback callback;
        public Action action;
        public Selection self;
        public LongEnum longEnum;
        public double precise;
        public Dictionary<int, int> table;

        public int Sum() { return hidden + marked + family + assembly + familyOrAssembly; }
    }

    [SerializePrivateVariables]
    public class PrivateBase : MonoBehaviour
    {
        private int basePrivate;
        public int Get() { return basePrivate; }
    }

    public class PlainDerived : PrivateBase
    {
        private int derivedPrivate;
        public int derivedPublic;
        public int Get2() { return derivedPrivate; }
    }

    public class PlainBase : MonoBehaviour
    {
        private int basePrivate;
        public int basePublic;
        public int Get() { return basePrivate; }
    }

    [SerializePrivateVariables]
    public class PrivateDerived : PlainBase
    {
        private int derivedPrivate;
        public int Get2() { return derivedPrivate; }
    }

    [Serializable]
    public class Level1
    {
        public int value = 1;
        public Level2 next;
        public int after = 1;
    }

    [Serializable]
    public class Level2
    {
        public int value = 2;
        public Level3 next;
        public int after = 2;
    }

    [Serializable]
    public class Level3
    {
        public int value = 3;
        public Level4 next;
        public int after = 3;
    }

    [Serializable]
    public class Level4
    {
        public int value = 4;
        public Level5 next;
        public int after = 4;
    }

    [Serializable]
    public class Level5
    {
        public int value = 5;
        public Level6 next;
        public int after = 5;
    }

    [Serializable]
    public class Level6
    {
        public int value = 6;
        public Level7 next;
        public int after = 6;
    }

    [Serializable]
    public class Level7
    {
        public int value = 7;
        public Level8 next;
        public int after = 7;
    }

    [Serializable]
    public class Level8
    {
        public int value = 8;
        public Level9 next;
        public int after = 8;
    }

    [Serializable]
    public class Level9
    {
        public int value = 9;
        public Level10 next;
        public int after = 9;
    }

    [Serializable]
    public class Level10
    {
        public int value = 10;
        public int after = 10;
    }

    // A chain of nested classes ten levels deep below the script.
    public class Chain : MonoBehaviour
    {
        public Level1 root;
    }

    [Serializable]
    public class Inner
    {
        public int count = 3;
        public string label = "inner";
        public Inner again;
        private int secret = 4;
        public int Secret() { return secret; }
    }

    public class NotSerializableInner
    {
        public int count;
    }

    public class Outer : MonoBehaviour
    {
        public Inner inner;
        public NotSerializableInner skipped;
        public System.Collections.ArrayList coreCollection;
    }

    public class ArrayFields : MonoBehaviour
    {
        public int[] numbers = { 1, 2, 3 };
        public int[] nothing;
        public float[] ratios = { 0.5f };
        public byte[] bytes = { 1, 2, 3, 4, 5 };
        public bool[] flags = { true, false, true };
        public string[] names = { "a", null, "c" };
        public ByteEnum[] byteEnums = { ByteEnum.High };
        public IntEnum[] intEnums = { IntEnum.Large };
        public LongEnum[] longEnums;
        public Vector3[] points = { new Vector3(1, 2, 3) };
        public Color32[] colors = { new Color32 { r = 1, g = 2, b = 3, a = 4 } };
        public LayerMask[] masks;
        public Bounds[] boxes;
        public double[] doubles;
        public List<int> list;
        public List<Inner> inners;
        public Inner[] innerArray;
        public Dictionary<int, int> table;

        public void Scramble()
        {
            numbers = new int[] { 7, -8, 9, 10 };
            ratios = new float[] { };
            bytes = new byte[] { 9 };
            flags = new bool[] { false, false, true, true, true };
            names = new string[] { "\u00e9t\u00e9", "", "x" };
            byteEnums = new ByteEnum[] { ByteEnum.Low, ByteEnum.High };
            intEnums = new IntEnum[] { IntEnum.Small };
            points = new Vector3[] { new Vector3(4, 5, 6), new Vector3(7, 8, 9) };
            colors = new Color32[] { new Color32 { r = 9, g = 8, b = 7, a = 6 } };
            masks = new LayerMask[] { FieldDump.Make<LayerMask>(5) };
            list = new List<int> { 4, 5 };
            inners = new List<Inner> { new Inner { count = 10, label = "ten" }, null };
            innerArray = new Inner[] { new Inner { count = 20 } };
        }
    }

    public class ClassArrayHolder : MonoBehaviour
    {
        public Inner[] items = { new Inner() };
    }

    public class ListHolder : MonoBehaviour
    {
        public List<int> values;

        public void Fill(int count, int capacity)
        {
            values = new List<int>(capacity);
            for (int i = 0; i < count; ++i)
                values.Add(i + 1);
        }

        public string Shape()
        {
            return values == null ? "null" : FieldDump.Number(values.Count) + "/" + FieldDump.Number(values.Capacity);
        }
    }

    public class ReferenceFields : MonoBehaviour
    {
        public BoolThenInt other;
        public MonoBehaviour anyBehaviour;
        public ScriptableObject asset;
        public Component component;
        public BoolThenInt[] others;
        public List<MonoBehaviour> behaviours;
    }

    // ReferenceFields with the script-typed fields retyped to another script.
    public class RetypedReferences : MonoBehaviour
    {
        public TwoBytes other;
        public MonoBehaviour anyBehaviour;
        public ScriptableObject asset;
        public Component component;
        public TwoBytes[] others;
        public List<MonoBehaviour> behaviours;
    }

    public class WrapperFields : MonoBehaviour
    {
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public RectOffset[] offsets;
        public List<GUIStyle> styles;

        public void NullElements()
        {
            offsets = new RectOffset[] { null, new RectOffset() };
            styles = new List<GUIStyle> { null };
        }
    }

    public class StyleOnly : MonoBehaviour
    {
        public GUIStyle style = new GUIStyle();
    }

    // Twenty mixed fields, the script side of the field-reading benchmark (its native twin has the
    // same layout).
    public class BenchmarkFields : MonoBehaviour
    {
        public int a0 = 1;
        public float a1 = 2;
        public bool a2 = true;
        public int a3 = 3;
        public Vector3 a4 = new Vector3(1, 2, 3);
        public float a5 = 4;
        public byte a6 = 5;
        public int a7 = 6;
        public Color a8;
        public string a9 = "benchmark";
        public float a10 = 7;
        public IntEnum a11 = IntEnum.Large;
        public Color32 a12;
        public int a13 = 8;
        public Quaternion a14;
        public double a15 = 9;
        public LayerMask a16;
        public float a17 = 10;
        public int a18 = 11;
        public Vector2 a19 = new Vector2(12, 13);
    }

    // Which fields serialization should pick, worked out through C# reflection: the independent view the
    // native walk over the runtime's metadata is checked against.
    public static class SerializationOracle
    {
        static readonly Type[] s_EngineValueTypes = { typeof(Vector2), typeof(Vector3), typeof(Vector4), typeof(Rect),
            typeof(Quaternion), typeof(Matrix4x4), typeof(Color), typeof(Color32), typeof(LayerMask) };
        static readonly Type[] s_Wrappers = { typeof(AnimationCurve), typeof(Gradient), typeof(RectOffset), typeof(GUIStyle) };

        // The names of the serialized fields of a script class, base classes first, space-separated.
        public static string FieldNames(Type type)
        {
            var chain = new List<Type>();
            for (Type current = type; current != typeof(MonoBehaviour) && current != typeof(ScriptableObject) && current != null; current = current.BaseType)
                chain.Insert(0, current);
            string names = "";
            foreach (Type owner in chain)
            {
                bool privates = owner.IsDefined(typeof(SerializePrivateVariables), false);
                foreach (FieldInfo field in owner.GetFields(BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
                {
                    if (field.IsStatic || field.IsInitOnly || field.IsNotSerialized)
                        continue;
                    bool open = field.IsPublic || field.IsFamilyAndAssembly;
                    if (!open && !privates && !field.IsDefined(typeof(SerializeField), false))
                        continue;
                    if (IsSerializedType(field.FieldType, owner, Array.IndexOf(s_EngineValueTypes, field.FieldType) >= 0 || field.FieldType == typeof(Bounds)))
                        names += field.Name + " ";
                }
            }
            return names;
        }

        static bool IsSerializedType(Type type, Type owner, bool engineValue)
        {
            if (engineValue || type == typeof(bool) || type == typeof(byte) || type == typeof(int) || type == typeof(float) ||
                type == typeof(double) || type == typeof(string))
                return true;
            if (type.IsEnum)
                return Enum.GetUnderlyingType(type) == typeof(byte) || Enum.GetUnderlyingType(type) == typeof(int);
            if (type.IsArray)
                return type.GetArrayRank() == 1 && IsSerializedElement(type.GetElementType());
            if (type.IsGenericType)
                return type.GetGenericTypeDefinition() == typeof(List<>) && IsSerializedElement(type.GetGenericArguments()[0]);
            if (type.IsValueType || type == typeof(object) || typeof(Delegate).IsAssignableFrom(type))
                return false;
            if (typeof(ZeltaEngine.Object).IsAssignableFrom(type) || Array.IndexOf(s_Wrappers, type) >= 0)
                return true;
            return type != owner && type.IsSerializable && type.Assembly != typeof(object).Assembly;
        }

        static bool IsSerializedElement(Type type)
        {
            if (type.IsEnum)
                return Enum.GetUnderlyingType(type) == typeof(byte) || Enum.GetUnderlyingType(type) == typeof(int);
            if (type == typeof(int) || type == typeof(float) || type == typeof(byte) || type == typeof(bool) || type == typeof(string) ||
                Array.IndexOf(s_EngineValueTypes, type) >= 0 || type == typeof(RectOffset) || type == typeof(GUIStyle) ||
                typeof(ZeltaEngine.Object).IsAssignableFrom(type))
                return true;
            return !type.IsValueType && !type.IsArray && !type.IsGenericType && type.IsSerializable &&
                   type.Assembly != typeof(object).Assembly;
        }
    }

    public static class FieldDump
    {
        // A value type with its instance fields set in declaration order.
        public static T Make<T>(params object[] values)
        {
            object boxed = default(T);
            FieldInfo[] fields = typeof(T).GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            for (int i = 0; i < values.Length; ++i)
                fields[i].SetValue(boxed, values[i]);
            return (T)boxed;
        }

        public static string Describe(object value)
        {
            return Append(value, 0);
        }

        // Numbers as their bits in decimal, without the runtime's formatting (no culture data here).
        public static string Number(long value)
        {
            if (value == 0) return "0";
            string digits = "";
            bool negative = value < 0;
            ulong magnitude = negative ? (ulong)(-(value + 1)) + 1 : (ulong)value;
            for (; magnitude != 0; magnitude /= 10)
                digits = (char)('0' + (int)(magnitude % 10)) + digits;
            return negative ? "-" + digits : digits;
        }

        static string Primitive(object value)
        {
            if (value is float) return "f" + Number(BitConverter.ToInt32(BitConverter.GetBytes((float)value), 0));
            if (value is double) return "d" + Number(BitConverter.DoubleToInt64Bits((double)value));
            if (value is long) return Number((long)value);
            if (value is uint) return Number((uint)value);
            return Number(value.GetHashCode());
        }

        static string Append(object value, int depth)
        {
            if (value == null) return "null";
            Type type = value.GetType();
            if (type.IsPrimitive || type.IsEnum) return Primitive(value);
            if (value is string) return "\"" + value + "\"";
            if (value is Delegate || depth > 12 || value is ZeltaEngine.Object && depth > 0) return type.Name;
            string text = "";
            var array = value as Array;
            if (array != null)
            {
                foreach (object element in array) text += Append(element, depth + 1) + ",";
                return "[" + text + "]";
            }
            for (Type current = type; current != null && current != typeof(MonoBehaviour) && current != typeof(object); current = current.BaseType)
            {
                foreach (FieldInfo field in current.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
                {
                    text += field.Name + "=" + Append(field.GetValue(value), depth + 1) + ";";
                }
            }
            return "{" + text + "}";
        }
    }
}
