using System;
using ZeltaEngine;
using Object = ZeltaEngine.Object;

// Reads each stored reference of the wrong class through its binding, then uses the value as its type,
// as game code does: each reads as null, so its use is refused ("References: <what> null", then
// "... refused"), and the game quits through its normal path. It is compiled as C# 3.
public class WrongReferences : MonoBehaviour
{
    delegate void Use();

    static void Report(string what, Object value, Use use)
    {
        Debug.Log("References: " + what + " " +
                  (ReferenceEquals(value, null) ? "null" : "a " + value.GetType().Name));
        try
        {
            use();
            Debug.Log("References: " + what + " used");
        }
        catch (NullReferenceException)
        {
            Debug.Log("References: " + what + " refused");
        }
    }

    void Start()
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        Renderer probe = GetComponent<Renderer>();
        Animator animator = GetComponent<Animator>();
        Material painted = GameObject.Find("Painted").GetComponent<Renderer>().sharedMaterial;
        Camera eye = GameObject.Find("Eye").GetComponent<Camera>();

        Mesh mesh = filter.sharedMesh;
        Report("mesh", mesh, delegate { mesh.triangles = new int[] { 0, 1, 2 }; });
        Material material = probe.sharedMaterial;
        Report("material", material, delegate { material.color = Color.red; });
        Material slot = probe.sharedMaterials[0];
        Report("materials", slot, delegate { slot.color = Color.red; });
        Texture texture = painted.mainTexture;
        Report("texture", texture, delegate { Debug.Log("References: texture width " + texture.width); });
        Shader shader = painted.shader;
        Report("shader", shader,
               delegate { Debug.Log("References: shader " + shader.name + " " + shader.isSupported); });
        RenderTexture target = eye.targetTexture;
        Report("render texture", target,
               delegate { Debug.Log("References: render texture width " + target.width); });
        AudioClip clip = GetComponent<AudioSource>().clip;
        Report("audio clip", clip, delegate { Debug.Log("References: audio clip length " + clip.length); });
        Avatar avatar = animator.avatar;
        Report("avatar", avatar, delegate { Debug.Log("References: avatar human " + avatar.isHuman); });
        RuntimeAnimatorController controller = animator.runtimeAnimatorController;
        Report("controller", controller,
               delegate { Debug.Log("References: controller " + controller.name); });
        PhysicMaterial surface = GetComponent<Collider>().sharedMaterial;
        Report("physic material", surface, delegate { surface.bounciness = 1; });

        Debug.Log("References: done");
        Application.Quit();
    }
}
