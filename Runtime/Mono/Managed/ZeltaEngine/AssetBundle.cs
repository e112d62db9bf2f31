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

        // The first asset stored under the name (letter case aside) that is of the type, or a prefab's
        // component of the type. Only what it returns has its objects read.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        // The asset's objects are read on the loading thread; the request's asset is the first of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }

        // Every asset of the bundle that is of the type, or each prefab's component of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
