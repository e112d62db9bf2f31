using System;
using ZeltaEngine;

namespace TestGame
{
    public static class BundleAndCachingFixture
    {
        public static string ReadCaching(string url)
        {
            string read = Caching.ready + " " + Caching.enabled + " " + Caching.IsVersionCached(url, 1) + " " +
                          Caching.GetVersionFromCache(url) + " " + Caching.DeleteFromCache(url);
            Caching.expirationDelay = 200 * 24 * 3600;
            Caching.enabled = false;
            read += " | " + Caching.enabled + " " + Caching.expirationDelay;
            Caching.enabled = true;
            return read;
        }

        public static string ListCaches()
        {
            string list = "";
            foreach (CacheIndex cache in Caching.index)
                list += cache.name + ":" + cache.bytesUsed + ":" + cache.expires + " ";
            return list;
        }

        public static WWW Request(string url)
        {
            return WWW.LoadFromCacheOrDownload(url, 1);
        }

        public static WWW Plain(string url)
        {
            return new WWW(url);
        }

        // A download's movie: a movie texture bound to it, which bytes that are no movie never make
        // playable; destroyed again.
        public static string ReadMovie(WWW www)
        {
            MovieTexture movie = www.movie;
            string read = (movie != null) + " " + movie.GetType().Name + " " + movie.isPlaying;
            movie.Play();
            read += " " + movie.isPlaying;
            ZeltaEngine.Object.DestroyImmediate(movie);
            www.Dispose();
            return read;
        }

        // A plain download's data, with its priority lowered, and the same URL fetched without waiting.
        public static string ReadPlain(WWW www)
        {
            www.threadPriority = ThreadPriority.Low;
            string read = www.size + " " + www.bytes.Length + " " + www.text + " " + (www.error == null) + " " +
                          www.threadPriority + " " + WWW.GetURL(www.url);
            www.Dispose();
            return read;
        }

        // A versioned request keeps its data to itself.
        public static string CachedData(WWW www)
        {
            return (www.bytes == null) + " " + www.size + " " + (www.texture == null) + " " +
                   (www.audioClip == null) + " " + (www.oggVorbis == null) + " " + (www.movie == null);
        }

        // A download from the test's server, waited for (five seconds at most).
        static WWW Fetch(string url)
        {
            WWW www = new WWW(url);
            for (int poll = 0; poll < 5000 && !www.isDone; ++poll)
                System.Threading.Thread.Sleep(1);
            return www;
        }

        static string Describe(Texture2D texture)
        {
            Color32 first = texture.GetPixels32()[0];
            return texture.width + "x" + texture.height + " " + texture.format + " " + first.r + "," + first.g + "," +
                   first.b;
        }

        // A served PNG as a new texture, a served JPEG into an existing texture, and a body that is no
        // image: the error image, not readable when asked so.
        public static string ReadImages(string png, string jpg, string junk)
        {
            Texture2D fromPng = Fetch(png).texture;
            Texture2D into = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            Fetch(jpg).LoadImageIntoTexture(into);
            Texture2D fromJunk = Fetch(junk).textureNonReadable;
            return Describe(fromPng) + " | " + Describe(into) + " | " + fromJunk.width + "x" + fromJunk.height +
                   " " + Outcome.Of(() => fromJunk.GetPixel(0, 0).ToString()).Split(',')[0];
        }

        // A served WAV as clips bound to its download (its format read once it has arrived; the streamed
        // one learns it as it plays), a served Ogg decoded whole, and a body that is neither: no Ogg clip,
        // and no clip of a type its URL does not name, nor of a type that is none.
        public static string ReadSounds(string wav, string ogg, string junk)
        {
            AudioClip fromWav = Fetch(wav).GetAudioClip(false);
            AudioClip noType = Fetch(wav).GetAudioClip(false, true, (AudioType)999);
            AudioClip streamed = Fetch(wav).GetAudioClip(true, true, AudioType.WAV);
            AudioClip fromOgg = Fetch(ogg).oggVorbis;
            WWW junkDownload = Fetch(junk);
            AudioClip junkOgg = junkDownload.oggVorbis;
            AudioClip untyped = junkDownload.audioClip;
            junkDownload.LoadZeltaWeb();
            return fromWav.isReadyToPlay + " " + fromWav.frequency + " " + fromWav.channels + " " +
                   streamed.isReadyToPlay + " | " + fromOgg.name +
                   " " + fromOgg.frequency + " " + fromOgg.samples + " | " + (junkOgg == null) + " " +
                   (untyped == null) + " " + (noType == null);
        }

        // A versioned request that gave no bundle: its error, and that asking for the bundle gives none.
        public static string ReadFailure(WWW www)
        {
            string read = (www.error ?? "no error") + " | " + (www.assetBundle == null);
            www.Dispose();
            return read;
        }

        public static bool IsDone(WWW www)
        {
            return www.isDone;
        }

        // The request's bundle: its error, whether it holds "Hero", the asset by name as any object and as
        // a material, its main asset; then the bundle unloaded and the request disposed, read once more.
        public static string ReadBundle(WWW www)
        {
            AssetBundle bundle = www.assetBundle;
            string read = (www.error ?? "no error") + " " + bundle.Contains("Hero") + " " + bundle.Load("HERO").name +
                          " " + (bundle.Load("hero", typeof(Material)) == null) + " " + bundle.mainAsset.name;
            bundle.Unload(true);
            www.Dispose();
            www.Dispose();
            try
            {
                return read + " " + www.isDone;
            }
            catch (NullReferenceException e)
            {
                return read + " | " + e.Message;
            }
        }

        public static AssetBundleCreateRequest FromMemory(string path)
        {
            return AssetBundle.CreateFromMemory(System.IO.File.ReadAllBytes(path));
        }

        // The bundle a request made from bytes: every asset, the materials among them (none), the
        // textures' first; a null array makes no request.
        public static string ReadCreated(AssetBundleCreateRequest request)
        {
            AssetBundle bundle = request.assetBundle;
            string read = (AssetBundle.CreateFromMemory(null) == null) + " " + request.isDone + " " +
                          bundle.LoadAll().Length + " " + bundle.LoadAll(typeof(Material)).Length + " " +
                          bundle.LoadAll(typeof(Texture2D))[0].name;
            bundle.Unload(true);
            return read;
        }

        static AssetBundle s_Stored;

        // A missing file opens nothing; the stored bundle's asset by name and by a request (kept loaded
        // until UnloadStored, so that the request's reading ends first).
        public static string FromFile(string path)
        {
            AssetBundle none = AssetBundle.CreateFromFile(path + ".missing");
            s_Stored = AssetBundle.CreateFromFile(path);
            AssetBundleRequest request = s_Stored.LoadAsync("Hero", typeof(Texture2D));
            return (none == null) + " " + s_Stored.Load("hero").name + " " + request.asset.name;
        }

        public static void UnloadStored()
        {
            s_Stored.Unload(false);
            s_Stored = null;
        }
    }
}
