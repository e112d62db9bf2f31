using System;
using System.Collections;
using ZeltaEngine;

namespace TestGame
{
    // The multiplayer layer as a script sees it: the server's state, view IDs, settings and host lists.
    public static class NetworkFixture
    {
        public static string ServerState()
        {
            return Outcome.Of(() =>
            {
                NetworkConnectionError error = Network.InitializeServer(4, 0, false);
                return error + " " + Network.isServer + " " + Network.isClient + " " + Network.peerType + " " +
                       Network.player + " " + Network.connections.Length + " " + (Network.player.port > 0);
            });
        }

        public static string ViewIDs()
        {
            return Outcome.Of(() =>
            {
                NetworkViewID first = Network.AllocateViewID();
                NetworkViewID second = Network.AllocateViewID();
                NetworkViewID copy = first;
                return first + " | " + second + " | " + first.isMine + " " + first.owner + " " + (first == second) +
                       " " + (first == copy) + " " + (NetworkViewID.unassigned == new NetworkViewID()) + " " +
                       NetworkViewID.unassigned;
            });
        }

        public static string Settings()
        {
            return Outcome.Of(() =>
            {
                Network.natFacilitatorIP = "10.1.2.3";
                Network.natFacilitatorPort = 50006;
                Network.connectionTesterPort = 10800;
                Network.connectionTesterIP = "10.4.5.6";
                Network.sendRate = 30;
                Network.minimumAllocatableViewIDs = 150;
                MasterServer.ipAddress = "127.0.0.1";
                MasterServer.port = 23470;
                MasterServer.updateRate = 3;
                return Network.natFacilitatorIP + ":" + Network.natFacilitatorPort + " " + Network.connectionTesterIP +
                       ":" + Network.connectionTesterPort + " " + Network.sendRate + " " +
                       Network.minimumAllocatableViewIDs + " " + MasterServer.ipAddress + ":" + MasterServer.port +
                       " " + MasterServer.updateRate + " " +
                       (Network.GetLastPing(new NetworkPlayer(5)) == Network.GetAveragePing(new NetworkPlayer(5)));
            });
        }

        public static string SetScore(SyncedScore script)
        {
            script.score = 42;
            return "ok";
        }

        public static string ConnectWithNullList()
        {
            return Outcome.Of(() => Network.Connect((string[])null, 25000).ToString());
        }

        // Through a facilitator on this machine (nobody answers there: the start alone is seen).
        public static string ConnectByGuid(string guid)
        {
            Network.natFacilitatorIP = "127.0.0.1";
            return Outcome.Of(() => Network.Connect(guid).ToString());
        }

        public static string Hosts()
        {
            return Outcome.Of(() =>
            {
                HostData[] hosts = MasterServer.PollHostList();
                string text = hosts.Length.ToString();
                foreach (HostData host in hosts)
                    text += " " + host.gameType + "/" + host.gameName + "/" + host.ip.Length + "/" +
                            string.Join(",", host.ip) + "/" + host.port + "/" + host.useNat + "/" +
                            host.passwordProtected + "/" + host.comment + "/" + host.guid;
                return text;
            });
        }
    }
}

namespace TestGame
{
    // A network view and a ping as scripts use them.
    public static class NetworkViewFixture
    {
        public static string View(NetworkView view)
        {
            return Outcome.Of(() =>
            {
                string observed = view.observed == null ? "none" : view.observed.GetType().Name;
                view.stateSynchronization = NetworkStateSynchronization.Unreliable;
                view.group = 7;
                view.group = -1; // refused
                NetworkViewID id = Network.AllocateViewID();
                view.viewID = id;
                bool found = NetworkView.Find(id) == view;
                bool scoped = view.SetScope(new NetworkPlayer(9), false);
                view.observed = null;
                return observed + " " + view.stateSynchronization + " " + view.group + " " + view.viewID + " " +
                       found + " " + scoped + " " + (view.observed == null);
            });
        }

        public static string PingThenDestroy()
        {
            return Outcome.Of(() =>
            {
                Ping ping = new Ping("127.0.0.1");
                string ip = ping.ip;
                ping.DestroyPing();
                return ip + " " + ping.isDone + " " + ping.time;
            });
        }
    }
}

namespace TestGame
{
    // A script's OnSerializeNetworkView body: the same calls write the values and read them back.
    public static class BitStreamFixture
    {
        public static string Values(BitStream stream, bool flag, char letter, short small, int number, float real,
                                    string text)
        {
            return Outcome.Of((Func<string>)(() =>
            {
                Vector3 position = stream.isWriting ? new Vector3(1, 2, 3) : new Vector3(0, 0, 0);
                Quaternion rotation = stream.isWriting ? new Quaternion(0, 0.6f, 0, 0.8f) : new Quaternion(0, 0, 0, 1);
                NetworkViewID viewID = stream.isWriting ? Network.AllocateViewID() : NetworkViewID.unassigned;
                NetworkPlayer player = new NetworkPlayer(stream.isWriting ? 3 : 0);
                stream.Serialize(ref flag);
                stream.Serialize(ref letter);
                stream.Serialize(ref small);
                stream.Serialize(ref number);
                stream.Serialize(ref real, 0);
                stream.Serialize(ref position);
                stream.Serialize(ref rotation);
                stream.Serialize(ref viewID);
                stream.Serialize(ref player);
                stream.Serialize(ref text);
                return stream.isReading + " " + flag + " " + letter + " " + small + " " + number + " " + real + " " +
                       position.y + " " + rotation.w + " " + viewID + " " + player + " " + text;
            }));
        }
    }
}

namespace TestGame
{
    // A script whose state a network view synchronises, and one told of its network instantiation.
    public class SyncedScore : MonoBehaviour
    {
        public int score;
        public string lastCall = "";

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref score);
            lastCall = (stream.isReading ? "read " : "wrote ") + score + " from " + info.sender + " at " +
                       (info.timestamp > 0 ? "a time" : "no time");
        }

        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            lastCall = "instantiated by " + info.sender;
        }

        public static string LastCall(SyncedScore script)
        {
            return script.lastCall;
        }
    }
}

namespace TestGame
{
    // Scripts with remote procedure calls: two with Hit (the second runs when the first fails), and the
    // argument arrays scripts pass.
    public class RemoteTarget : MonoBehaviour
    {
        public string log = "";
        public bool fail;

        [RPC]
        void Hit(int amount, string who, Vector3 at, NetworkMessageInfo info)
        {
            if (fail)
                throw new InvalidOperationException("refused");
            log += "Hit " + amount + " " + who + " " + at.y + " from " + info.sender + ";";
        }

        [RPC]
        void Bytes(byte[] data)
        {
            log += "Bytes " + data.Length + " " + data[data.Length - 1] + ";";
        }

        // Goes on as a coroutine: its first part at once, the rest a frame later.
        [RPC]
        IEnumerator Later(int amount)
        {
            log += "Later " + amount + ";";
            yield return null;
            log += "resumed;";
        }

        void NotRemote(int amount)
        {
        }

        public static string Log(RemoteTarget target)
        {
            return target.log;
        }
        public static string Fail(RemoteTarget target)
        {
            target.fail = true;
            return "ok";
        }
    }

    public static class RemoteArguments
    {
        public static object[] Hit()
        {
            return new object[] {5, "bob", new Vector3(1, 2, 3)};
        }
        public static object[] HitWithInfo()
        {
            return new object[] {5, "bob", new Vector3(1, 2, 3), new NetworkMessageInfo()};
        }
        public static object[] HitWrongType()
        {
            return new object[] {5.5f, "bob", new Vector3(1, 2, 3)};
        }
        public static object[] HitWithNull()
        {
            return new object[] {5, null, new Vector3(1, 2, 3)};
        }
        public static object[] OneInt()
        {
            return new object[] {5};
        }
        public static object[] Bytes()
        {
            byte[] data = new byte[300];
            data[299] = 7;
            return new object[] {data};
        }
    }
}
