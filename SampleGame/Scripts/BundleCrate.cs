using System.Collections;
using ZeltaEngine;

// The bundle section: once the download cache is ready, asks for the crate bundle by URL and version
// (by default the data folder's own bundle, which the asset tool builds), and shows its material on a
// cube at the end of the primitive row.
public class BundleCrate : MonoBehaviour
{
    public string url = "";
    public int version = 1;

    IEnumerator Start()
    {
        while (!Caching.ready)
            yield return null;
        string address = url.Length > 0 ? url : "file://" + Application.dataPath + "/Bundles/Crate.zelta3d";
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
        Material material = bundle.Load("Bundle Crate", typeof(Material)) as Material;
        GameObject crate = GameObject.CreatePrimitive(PrimitiveType.Cube);
        crate.name = "Bundle Crate";
        crate.transform.position = new Vector3(-6.0f, 3.0f, 8.0f);
        ((Renderer)crate.renderer).sharedMaterial = material;
        Debug.Log("Bundle: " + (material == null ? "no material" : material.name) + " from " + address);
        bundle.Unload(false);
        www.Dispose();
    }
}
