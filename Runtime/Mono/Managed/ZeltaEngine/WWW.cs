// A download: a URL fetched on a thread of its own while scripts poll it, or a versioned asset bundle
// served from the download cache when it holds that version (LoadFromCacheOrDownload).
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace ZeltaEngine
{
    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4
    }

    // The kind of sound a download holds; Unknown takes it from the URL's extension.
    public enum AudioType
    {
        UNKNOWN = 0,
        AIFF = 2,
        IT = 10,
        MOD = 12,
        MPEG = 13,
        OGGVORBIS = 14,
        S3M = 17,
        WAV = 20,
        XM = 21
    }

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
            InitWWW(url, postData, HeaderPairs(headers));
        }

        // Posts the form's data with its Content-Type.
        public WWW(string url, WWWForm form)
        {
            InitWWW(url, form.data, HeaderPairs(form.headers));
        }

        static string[] HeaderPairs(Dictionary<string, string> headers)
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
            return pairs;
        }

        // Text as it goes into a URL's query or a form: letters, digits and "-_.~" stay, a space becomes
        // '+', every other byte of its UTF-8 (or the given encoding's) bytes "%XX".
        public static string EscapeURL(string s)
        {
            return EscapeURL(s, Encoding.UTF8);
        }

        public static string EscapeURL(string s, Encoding e)
        {
            return s == null ? null : EscapeBytes(e.GetBytes(s));
        }

        internal static string EscapeBytes(byte[] bytes)
        {
            const string hex = "0123456789ABCDEF";
            StringBuilder text = new StringBuilder(bytes.Length);
            foreach (byte b in bytes)
            {
                if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
                    b == '.' || b == '~')
                    text.Append((char)b);
                else if (b == ' ')
                    text.Append('+');
                else
                    text.Append('%').Append(hex[b >> 4]).Append(hex[b & 15]);
            }
            return text.ToString();
        }

        // The reverse of EscapeURL: '+' is a space and "%XX" a byte; a '%' not followed by two hex digits
        // stays as it is.
        public static string UnEscapeURL(string s)
        {
            return UnEscapeURL(s, Encoding.UTF8);
        }

        public static string UnEscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            byte[] ascii = Encoding.UTF8.GetBytes(s);
            List<byte> bytes = new List<byte>(ascii.Length);
            for (int i = 0; i < ascii.Length; ++i)
            {
                int high, low;
                if (ascii[i] == '+')
                    bytes.Add((byte)' ');
                else if (ascii[i] == '%' && i + 2 < ascii.Length && (high = HexValue(ascii[i + 1])) >= 0 &&
                         (low = HexValue(ascii[i + 2])) >= 0)
                {
                    bytes.Add((byte)(high * 16 + low));
                    i += 2;
                }
                else
                    bytes.Add(ascii[i]);
            }
            return e.GetString(bytes.ToArray());
        }

        static int HexValue(byte c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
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

        // Fetches without waiting: the text when the download is already done (a local file), else "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        public extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public string text
        {
            get { return isDone ? System.Text.Encoding.UTF8.GetString(bytes) : ""; }
        }
        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The downloaded PNG or JPEG as a new texture (an 8 x 8 error image when it is none).
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }
        public Texture2D textureNonReadable
        {
            get { return GetTexture(true); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);

        // Replaces the texture's image by the downloaded one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        // A new clip playing the download: once it has arrived, or while it arrives when streamed.
        public AudioClip audioClip
        {
            get { return GetAudioClip(true); }
        }

        public AudioClip GetAudioClip(bool threeD)
        {
            return GetAudioClip(threeD, false);
        }

        public AudioClip GetAudioClip(bool threeD, bool stream)
        {
            return GetAudioClip(threeD, stream, AudioType.UNKNOWN);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType);

        // The downloaded bytes decoded as an Ogg Vorbis clip.
        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadZeltaWeb();
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
