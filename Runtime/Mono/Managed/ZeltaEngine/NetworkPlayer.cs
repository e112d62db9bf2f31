using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // A connected player by its index; the server is player 0.
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int index)
        {
            this.index = index;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetIPAddress(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPort(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetExternalIP();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetExternalPort();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalIP();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetLocalPort();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPlayerIndex();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetGUID(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalGUID();

        bool IsSelf { get { return index == Internal_GetPlayerIndex(); } }

        public string ipAddress { get { return IsSelf ? Internal_GetLocalIP() : Internal_GetIPAddress(index); } }
        public int port { get { return IsSelf ? Internal_GetLocalPort() : Internal_GetPort(index); } }
        public string guid { get { return IsSelf ? Internal_GetLocalGUID() : Internal_GetGUID(index); } }
        public string externalIP { get { return Internal_GetExternalIP(); } }
        public int externalPort { get { return Internal_GetExternalPort(); } }

        public static bool operator ==(NetworkPlayer a, NetworkPlayer b)
        {
            return a.index == b.index;
        }
        public static bool operator !=(NetworkPlayer a, NetworkPlayer b)
        {
            return a.index != b.index;
        }
        public override bool Equals(object other)
        {
            return other is NetworkPlayer && ((NetworkPlayer)other).index == index;
        }
        public override int GetHashCode()
        {
            return index.GetHashCode();
        }
        public override string ToString()
        {
            return index.ToString();
        }
    }
}
