using System;
using System.Globalization;
using ZeltaEngine;

// The multiplayer section. Its role comes from the command line: "-network-role server" starts a server
// and registers it as "Zelta Sample" with the master server at 127.0.0.1 ("-master-port N"); "-network-role
// client" asks that master server for the hosts of the game type and joins the one it lists. Without a role
// it does nothing.
//
// Once a client has joined, the server moves the two synchronised cubes (one view reliable delta
// compressed, one unreliable) from where they start to their marks in a second, calls the client's
// "FromServer" and instantiates the spawn prefab over the network. The client logs each cube once it stands
// on its mark, answers with "FromServer"'s counterpart "FromClient" once the spawn came, and leaves once
// the server has destroyed the spawn again; the server logs its leaving.
public class NetworkSample : MonoBehaviour
{
    public const string GameType = "ZeltaSampleGame";
    public const float Tolerance = 0.01f;

    public GameObject spawnPrefab;
    public Transform reliableCube;
    public Transform unreliableCube;
    public Vector3 reliableMark = new Vector3(1, 2, 3);
    public Vector3 unreliableMark = new Vector3(-1, 2, -3);

    private string m_Role = "";
    private float m_MoveStart = -1;
    private GameObject m_Spawn;
    private float m_NextQuery;
    private bool m_Joining;
    private bool m_HeardServer;
    private bool m_AnsweredSpawn;
    private CubeWatch m_ReliableWatch;
    private CubeWatch m_UnreliableWatch;

    // What the client saw of one cube: how often it moved and whether it reached its mark.
    private class CubeWatch
    {
        public Vector3 last;
        public int moves;
        public bool arrived;
    }

    void Start()
    {
        string[] args = Environment.GetCommandLineArgs();
        int masterPort = 0;
        for (int i = 1; i + 1 < args.Length; ++i)
        {
            if (args[i] == "-network-role")
                m_Role = args[i + 1];
            else if (args[i] == "-master-port")
                int.TryParse(args[i + 1], NumberStyles.None, CultureInfo.InvariantCulture, out masterPort);
        }
        if (m_Role != "server" && m_Role != "client")
        {
            enabled = false;
            return;
        }
        MasterServer.ipAddress = "127.0.0.1";
        MasterServer.port = masterPort;
        if (m_Role == "server")
            Report("starting the server", Network.InitializeServer(4, 0, false));
        m_ReliableWatch = new CubeWatch { last = reliableCube.position };
        m_UnreliableWatch = new CubeWatch { last = unreliableCube.position };
    }

    void Update()
    {
        if (m_Role == "server" && m_MoveStart >= 0)
        {
            float done = Mathf.Min(Time.time - m_MoveStart, 1.0f);
            reliableCube.position = reliableMark * done;
            unreliableCube.position = unreliableMark * done;
        }
        if (m_Role != "client")
            return;
        if (!m_Joining && Time.time >= m_NextQuery)
        {
            // Asks again until the host list names a host (the server may register after this query).
            MasterServer.RequestHostList(GameType);
            m_NextQuery = Time.time + 0.5f;
        }
        if (Network.isClient)
        {
            Watch(reliableCube, reliableMark, m_ReliableWatch);
            Watch(unreliableCube, unreliableMark, m_UnreliableWatch);
            if (!m_AnsweredSpawn && NetworkSampleSpawn.current != null)
            {
                m_AnsweredSpawn = true;
                networkView.RPC("FromClient", RPCMode.Server, "the spawn came");
            }
            if (m_ReliableWatch.arrived && m_UnreliableWatch.arrived && m_HeardServer && m_AnsweredSpawn &&
                NetworkSampleSpawn.current == null)
            {
                Log("disconnecting");
                Network.Disconnect();
            }
        }
    }

    private void Watch(Transform cube, Vector3 mark, CubeWatch watch)
    {
        Vector3 position = cube.position;
        if (Vector3.Distance(position, watch.last) > 1e-5f)
            ++watch.moves;
        watch.last = position;
        float off = Vector3.Distance(position, mark);
        if (watch.arrived || off > Tolerance)
            return;
        watch.arrived = true;
        Log(cube.name + " (" + cube.networkView.stateSynchronization + ") on its mark " + position.ToString("F3") + ", " +
            off.ToString("F4", CultureInfo.InvariantCulture) + " off, after " + watch.moves + " moves");
    }

    void OnServerInitialized()
    {
        Log("server listening on port " + Network.player.port);
        MasterServer.RegisterHost(GameType, "Zelta Sample");
    }

    void OnMasterServerEvent(MasterServerEvent masterServerEvent)
    {
        Log("master server: " + masterServerEvent);
        if (m_Role != "client" || m_Joining || masterServerEvent != MasterServerEvent.HostListReceived)
            return;
        foreach (HostData host in MasterServer.PollHostList())
        {
            if (host.gameName != "Zelta Sample")
                continue;
            m_Joining = true;
            Log("host " + host.gameName + " at " + string.Join(",", host.ip) + ":" + host.port);
            Report("connecting", Network.Connect(host));
            return;
        }
    }

    void OnConnectedToServer()
    {
        Log("connected to the server as " + Network.player);
    }

    void OnFailedToConnect(NetworkConnectionError error)
    {
        Log("failed to connect: " + error);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Log("player " + player + " connected");
        m_MoveStart = Time.time;
        networkView.RPC("FromServer", RPCMode.Others, "welcome");
        m_Spawn = (GameObject)Network.Instantiate(spawnPrefab, Vector3.up, Quaternion.identity, 0);
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Log("OnPlayerDisconnected " + player);
        Network.RemoveRPCs(player);
        Network.DestroyPlayerObjects(player);
    }

    void OnDisconnectedFromServer(NetworkDisconnection info)
    {
        // A server hears it too, when it shuts down on quitting.
        if (m_Role == "client")
            Log("disconnected from the server: " + info);
    }

    [RPC]
    void FromServer(string text, NetworkMessageInfo info)
    {
        m_HeardServer = true;
        Log("RPC FromServer \"" + text + "\" from " + info.sender);
    }

    [RPC]
    void FromClient(string text, NetworkMessageInfo info)
    {
        Log("RPC FromClient \"" + text + "\" from " + info.sender);
        if (m_Spawn != null)
            Network.Destroy(m_Spawn.networkView.viewID);
    }

    private static void Report(string what, NetworkConnectionError result)
    {
        Log(result == NetworkConnectionError.NoError ? what : what + " failed: " + result);
    }

    public static void Log(string text)
    {
        Debug.Log("Network sample: " + text);
    }
}

// The script of the spawn prefab: tells where a network instantiation made it, and when it goes.
public class NetworkSampleSpawn : MonoBehaviour
{
    public static NetworkSampleSpawn current;
    private NetworkViewID m_ViewID;

    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        current = this;
        m_ViewID = networkView.viewID;
        NetworkSample.Log("instantiated " + name + " with view " + m_ViewID + " at " +
                          transform.position.ToString("F3") + ", its child " + transform.GetChild(0).name);
    }

    void OnDestroy()
    {
        if (current != this)
            return;
        current = null;
        NetworkSample.Log("destroyed " + name + " with view " + m_ViewID);
    }
}
