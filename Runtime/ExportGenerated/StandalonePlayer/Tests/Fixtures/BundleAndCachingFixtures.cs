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
            return (www.bytes == null) + " " + www.size;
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
