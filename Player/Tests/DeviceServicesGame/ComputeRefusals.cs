using ZeltaEngine;

// Compute calls with hostile arguments, as a script may make them on any device: thread-group counts the
// device would take unsigned or beyond its limit, and buffers whose byte size overflows. Each call is
// logged with the errors it raised ("DeviceServices: compute dispatch X Y Z: [error]..."), then one sound
// dispatch with the first and last of the 64 values 1 to 64 it doubles where the device runs kernels.
public static class ComputeRefusals
{
    const int kCount = 64;
    static readonly int[][] s_GroupCounts = {
        new[] { -5, 1, 1 }, new[] { 0, 1, 1 }, new[] { 1, -1, 1 }, new[] { 1, 1, 0 }, new[] { 65536, 1, 1 },
        new[] { 1, 65536, 1 }, new[] { 1, 1, 65536 }, new[] { int.MinValue, 1, 1 },
        new[] { int.MaxValue, int.MaxValue, int.MaxValue },
    };
    // Elements and stride: byte sizes past what an int holds.
    static readonly int[][] s_BufferSizes = {
        new[] { int.MaxValue, 4 }, new[] { 1 << 20, 1 << 12 }, new[] { 4, int.MaxValue }, new[] { 65536, 65536 },
    };
    static string s_Errors;

    public static void Report(ComputeShader doubler)
    {
        Application.RegisterLogCallback(CatchError);
        int kernel = doubler.FindKernel("CSMain");
        int[] values = new int[kCount];
        for (int i = 0; i < kCount; ++i)
            values[i] = i + 1;
        ComputeBuffer buffer = new ComputeBuffer(kCount, sizeof(int));
        buffer.SetData(values);
        doubler.SetBuffer(kernel, "values", buffer);
        foreach (int[] groups in s_GroupCounts)
        {
            s_Errors = "";
            doubler.Dispatch(kernel, groups[0], groups[1], groups[2]);
            Debug.Log("DeviceServices: compute dispatch " + groups[0] + " " + groups[1] + " " + groups[2] + ":" +
                      s_Errors);
        }
        foreach (int[] size in s_BufferSizes)
        {
            s_Errors = "";
            ComputeBuffer huge = new ComputeBuffer(size[0], size[1]);
            huge.SetData(values);
            huge.Release();
            Debug.Log("DeviceServices: compute buffer " + size[0] + " " + size[1] + ":" + s_Errors);
        }
        s_Errors = "";
        doubler.Dispatch(kernel, kCount, 1, 1);
        int[] result = new int[kCount];
        buffer.GetData(result);
        buffer.Release();
        Debug.Log("DeviceServices: compute dispatch " + kCount + " 1 1:" + s_Errors + " values " + result[0] + " " +
                  result[kCount - 1]);
        Application.RegisterLogCallback(null);
    }

    static void CatchError(string message, string stackTrace, LogType type)
    {
        if (type == LogType.Error)
            s_Errors += " [" + message + "]";
    }
}
