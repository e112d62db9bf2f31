// A bundle of assets opened at run time: from a stored bundle file, or by a download (WWW.assetBundle).
using System;
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public sealed class AssetBundle : Object
    {
        // The bundle is made on the loading thread from a copy of the bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name)
        {
            return Load(name, typeof(Object));
        }

        // The first asset stored under the name (letter case aside) that is of the type.
        public Object Load(string name, Type type)
        {
            if (type == null)
                throw new NullReferenceException("(null)");
            foreach (Object asset in LoadNamedAll(name))
            {
                if (asset != null && type.IsAssignableFrom(asset.GetType()))
                    return asset;
            }
            return null;
        }

        // The asset's objects are read on the loading thread; the request's asset is the first of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }

        // Every asset of the bundle that is of the type.
        public Object[] LoadAll(Type type)
        {
            if (type == null)
                throw new NullReferenceException("(null)");
            System.Collections.Generic.List<Object> assets = new System.Collections.Generic.List<Object>();
            foreach (Object asset in LoadAllAssets())
            {
                if (asset != null && type.IsAssignableFrom(asset.GetType()))
                    assets.Add(asset);
            }
            return assets.ToArray();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Object[] LoadAllAssets();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Object[] LoadNamedAll(string name);
    }
}
