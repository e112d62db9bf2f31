using ZeltaEngine;

// Drives the legacy animation from a script through the player's own loop: makes two clips at run time
// (one with an event), attaches them, reads the states, plays, cross-fades, samples and quits. Every step
// logs a line beginning "AnimationScripter:" that the end-to-end test reads.
public class AnimationScripter : MonoBehaviour
{
    private float m_Started;
    private bool m_CrossFaded;
    private int m_Events;

    static AnimationClip MakeClip(string name, string attribute)
    {
        AnimationClip clip = new AnimationClip();
        clip.name = name;
        clip.SetCurve("", typeof(Transform), attribute,
                      new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(1, 1, 1, 1)));
        clip.wrapMode = WrapMode.Loop;
        return clip;
    }

    void Start()
    {
        AnimationClip ramp = MakeClip("ramp", "m_LocalPosition.x");
        AnimationEvent quarter = new AnimationEvent();
        quarter.time = 0.25f;
        quarter.functionName = "OnRampQuarter";
        quarter.floatParameter = 0.25f;
        ramp.AddEvent(quarter);
        animation.AddClip(ramp, "ramp");
        animation.AddClip(MakeClip("lift", "m_LocalPosition.y"), "lift");
        string names = "";
        foreach (AnimationState state in animation)
            names += state.name + " ";
        Debug.Log("AnimationScripter: " + animation.GetClipCount() + " states: " + names + "of length " +
                  animation["lift"].length);
        Debug.Log("AnimationScripter: playing ramp " + animation.Play("ramp"));
        m_Started = Time.time;
    }

    void OnRampQuarter(AnimationEvent evt)
    {
        if (m_Events++ == 0)
            Debug.Log("AnimationScripter: event at " + evt.time + " from " + evt.animationState.name);
    }

    void Update()
    {
        float playing = Time.time - m_Started;
        if (!m_CrossFaded && playing > 0.6f && m_Events > 0)
        {
            m_CrossFaded = true;
            m_Started = Time.time;
            animation.CrossFade("lift", 0.1f);
            Debug.Log("AnimationScripter: cross-fading to lift");
        }
        else if (m_CrossFaded && playing > 0.4f)
        {
            Debug.Log("AnimationScripter: lift playing " + animation.IsPlaying("lift") + ", ramp playing " +
                      animation.IsPlaying("ramp") + ", lift weight " + animation["lift"].weight);
            animation.Stop();
            AnimationState ramp = animation["ramp"];
            ramp.enabled = true;
            ramp.weight = 1;
            ramp.time = 0.5f;
            animation.Sample();
            ramp.enabled = false;
            Debug.Log("AnimationScripter: sampled ramp at 0.5: x " + transform.localPosition.x.ToString("F2"));
            enabled = false;
            Application.Quit();
        }
    }
}
