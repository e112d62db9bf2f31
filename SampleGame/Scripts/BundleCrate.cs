using System;
using System.Collections;
using ZeltaEngine;

// The bundle section: once the download cache is ready, asks for the crate bundle by URL and version
// and instantiates its prefab, a green cube at the end of the primitive row. The URL is the field's, else
// SAMPLE_GAME_BUNDLE_URL's (how a test serves it over http), else the data folder's own bundle, which
// the asset tool builds.
public class BundleCrate : MonoBehaviour
{
    public string url = "";
    public int version = 1;

    string Address()
    {
        if (url.Length > 0)
            return url;
        string fromEnvironment = Environment.GetEnvironmentVariable("SAMPLE_GAME_BUNDLE_URL");
        if (!String.IsNullOrEmpty(fromEnvironment))
            return fromEnvironment;
        return "file://" + Application.dataPath + "/Bundles/Crate.zelta3d";
    }

    IEnumerator Start()
    {
        // A scene shot is the same picture on every run; the download ends whenever its thread gets to
        // it, which no fixed frame can wait for, so the crate stays out of it.
        if (!String.IsNullOrEmpty(Environment.GetEnvironmentVariable("SAMPLE_GAME_SCENE_SHOT")))
        {
            Debug.Log("Bundle: left out of the scene shot");
            yield break;
        }
        while (!Caching.ready)
            yield return null;
        string address = Address();
        WWW www = WWW.LoadFromCacheOrDownload(address, version);
        while (!www.isDone)
            yield return null;
        if (www.error != null)
        {
            Debug.Log("Bundle: " + address + " failed: " + www.error);
            www.Dispose();
            yield break;
        }
        AssetBundle bundle = www.assetBundle;
        GameObject prefab = bundle.Load("Bundle Crate", typeof(GameObject)) as GameObject;
        if (prefab == null)
            Debug.Log("Bundle: no prefab in " + address);
        else
            Debug.Log("Bundle: instantiated " + Instantiate(prefab).name + " from " + address);
        bundle.Unload(false);
        www.Dispose();
    }
}
