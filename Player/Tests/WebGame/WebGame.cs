// Downloads a game waits for with `yield return www` and forms it posts, each answered by a "WebGame:"
// line in the log. The server is WEB_GAME_SERVER ("http://127.0.0.1:PORT", the web request tests'
// fixture server); the game quits once every check has logged its line.
using System;
using System.Collections;
using ZeltaEngine;

public class WebRequests : MonoBehaviour
{
    public static int pending = 8;
    string server;

    static string Describe(WWW www)
    {
        if (www.error != null)
            return "done " + www.isDone + " error [" + www.error.Trim() + "]";
        return "done " + www.isDone + " size " + www.bytes.Length + " text [" + www.text + "]";
    }

    IEnumerator Start()
    {
        server = Environment.GetEnvironmentVariable("WEB_GAME_SERVER");
        StartCoroutine(Page());
        StartCoroutine(Slow());
        StartCoroutine(Missing());
        StartCoroutine(Bundle());
        StartCoroutine(Shared());
        StartCoroutine(FieldsForm());
        StartCoroutine(BinaryForm());
        StartCoroutine(ExactBody());
        Debug.Log("WebGame: escaped [" + WWW.EscapeURL("Zoë & co/?=+~_.-") + "] back [" +
                  WWW.UnEscapeURL(WWW.EscapeURL("Zoë & co/?=+~_.-")) + "] loose [" + WWW.UnEscapeURL("100%+sure%4") + "]");
        while (pending > 0)
            yield return null;
        // Both slow downloads whose coroutines went away end too; nothing resumes them.
        while (!StoppedWhileWaiting.slow.isDone || !DestroyedWhileWaiting.slow.isDone)
            yield return null;
        yield return null;
        Debug.Log("WebGame: stopped and destroyed waits over, behaviour gone " +
                  (DestroyedWhileWaiting.instance == null));
        Debug.Log("WebGame: quitting");
        Application.Quit();
    }

    IEnumerator Page()
    {
        WWW www = new WWW(server + "/file/page.txt");
        yield return www;
        Debug.Log("WebGame: page " + Describe(www));
        --pending;
    }

    // Four pieces half a second apart: the step resumes once all have come, not a frame later.
    IEnumerator Slow()
    {
        float started = Time.realtimeSinceStartup;
        WWW www = new WWW(server + "/file/page.txt?chunk=6&delay=500");
        yield return www;
        Debug.Log("WebGame: slow " + Describe(www) + " waited " + (Time.realtimeSinceStartup - started >= 1.5f));
        --pending;
    }

    IEnumerator Missing()
    {
        WWW www = new WWW(server + "/status/404");
        yield return www;
        Debug.Log("WebGame: missing " + Describe(www));
        --pending;
    }

    IEnumerator Bundle()
    {
        string url = "file://" + Application.dataPath + "/Bundles/Cube.zelta3d";
        WWW www = new WWW(url);
        yield return www;
        AssetBundle bundle = www.assetBundle;
        ZeltaEngine.Object cube = bundle == null ? null : bundle.Load("Bundle Cube", typeof(GameObject));
        Debug.Log("WebGame: bundle done " + www.isDone + " error [" + (www.error == null ? "none" : www.error) +
                  "] asset [" + (cube == null ? "none" : cube.name) + "] from " + url);
        if (bundle != null)
            bundle.Unload(false);
        --pending;
    }

    // One request yielded by two coroutines: both resume once it is done.
    IEnumerator Shared()
    {
        WWW www = new WWW(server + "/file/page.txt?chunk=6&delay=100");
        Coroutine first = StartCoroutine(WaitForShared("first", www));
        yield return StartCoroutine(WaitForShared("second", www));
        yield return first;
        --pending;
    }

    // What the server's form reader read, its lines joined by " | ".
    static string FormAnswer(WWW www)
    {
        return www.error != null ? "error " + www.error : www.text.Replace("\n", " | ");
    }

    IEnumerator FieldsForm()
    {
        WWWForm form = new WWWForm();
        form.AddField("player", "Zoë & co");
        form.AddField("score", 1200);
        form.AddField("note", "a+b=c/d?e%f");
        Debug.Log("WebGame: fields form header [" + form.headers["Content-Type"] + "]");
        WWW www = new WWW(server + "/form", form);
        yield return www;
        Debug.Log("WebGame: fields form [" + FormAnswer(www) + "]");
        --pending;
    }

    static WWWForm MakeBinaryForm()
    {
        WWWForm form = new WWWForm();
        form.AddField("player", "Zoë \"the\" best");
        form.AddField("say \"hi\"", "hello");
        form.AddBinaryData("replay", new byte[] { 0, 13, 10, 45, 45, 255, 34, 128 });
        form.AddBinaryData("shot", new byte[] { 0x89, (byte)'P', (byte)'N', (byte)'G', 13, 10, 26, 10 });
        form.AddBinaryData("save", new byte[] { 1, 2, 3 }, "slot 1.sav", "application/x-save");
        return form;
    }

    IEnumerator BinaryForm()
    {
        WWWForm form = MakeBinaryForm();
        Debug.Log("WebGame: binary form header " + form.headers["Content-Type"].StartsWith("multipart/form-data; boundary=\""));
        WWW www = new WWW(server + "/form", form);
        yield return www;
        Debug.Log("WebGame: binary form [" + FormAnswer(www) + "]");
        --pending;
    }

    // The server receives the form's data byte for byte, with its Content-Type.
    IEnumerator ExactBody()
    {
        WWWForm form = MakeBinaryForm();
        byte[] sent = form.data;
        WWW www = new WWW(server + "/echo", form);
        yield return www;
        byte[] echoed = www.bytes;
        bool exact = echoed.Length >= sent.Length;
        for (int i = 0; exact && i < sent.Length; ++i)
            exact = echoed[echoed.Length - sent.Length + i] == sent[i];
        string echo = System.Text.Encoding.UTF8.GetString(echoed);
        Debug.Log("WebGame: exact body " + exact + " content type " +
                  echo.Contains("Content-Type: " + form.headers["Content-Type"] + "\n"));
        --pending;
    }

    IEnumerator WaitForShared(string name, WWW www)
    {
        yield return www;
        Debug.Log("WebGame: shared " + name + " " + Describe(www));
    }
}

// Stops all its coroutines from inside a step that a download resumed, while another waits for a
// slow download: neither goes on.
public class StoppedWhileWaiting : MonoBehaviour
{
    public static WWW slow;

    void Start()
    {
        string server = Environment.GetEnvironmentVariable("WEB_GAME_SERVER");
        slow = new WWW(server + "/file/page.txt?chunk=6&delay=500");
        StartCoroutine(Wait(slow));
        StartCoroutine(StopFromTheResumedStep(new WWW(server + "/file/page.txt")));
    }

    IEnumerator Wait(WWW www)
    {
        yield return www;
        Debug.Log("WebGame: stopped coroutine resumed");
    }

    IEnumerator StopFromTheResumedStep(WWW www)
    {
        yield return www;
        Debug.Log("WebGame: stopping from the resumed step, page done " + www.isDone);
        StopAllCoroutines();
        yield return null;
        Debug.Log("WebGame: the stopping coroutine went on");
    }
}

// Destroyed while its coroutine waits for a slow download: the coroutine never resumes.
public class DestroyedWhileWaiting : MonoBehaviour
{
    public static WWW slow;
    public static DestroyedWhileWaiting instance;

    IEnumerator Start()
    {
        instance = this;
        slow = new WWW(Environment.GetEnvironmentVariable("WEB_GAME_SERVER") + "/file/page.txt?chunk=6&delay=500");
        Destroy(this, 0.2f);
        yield return slow;
        Debug.Log("WebGame: destroyed coroutine resumed");
    }
}
