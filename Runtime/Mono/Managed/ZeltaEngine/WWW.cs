// A download: a URL fetched on a thread of its own while scripts poll it, or a versioned asset bundle
// served from the download cache when it holds that version (LoadFromCacheOrDownload).
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            string[] pairs = new string[headers == null ? 0 : headers.Count * 2];
            int i = 0;
            if (headers != null)
            {
                foreach (KeyValuePair<string, string> header in headers)
                {
                    pairs[i++] = header.Key;
                    pairs[i++] = header.Value;
                }
            }
            InitWWW(url, postData, pairs);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern WWW(string url, int version, uint crc);

        public static WWW LoadFromCacheOrDownload(string url, int version)
        {
            return new WWW(url, version, 0);
        }

        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc)
        {
            return new WWW(url, version, crc);
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] headers);

        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
