using System.Globalization;
using System.Text;

namespace ZeltaEngine
{
    // Numbers in text that reads the same whatever the player's culture (decimal point, no grouping).
    internal static class Invariant
    {
        public static string Format(float value, string format)
        {
            return value.ToString(format, CultureInfo.InvariantCulture);
        }

        // "(a, b, c)": each value in the format.
        public static string Tuple(string format, params float[] values)
        {
            StringBuilder text = new StringBuilder("(");
            for (int i = 0; i < values.Length; i++)
            {
                if (i > 0)
                    text.Append(", ");
                text.Append(Format(values[i], format));
            }
            return text.Append(')').ToString();
        }
    }
}
