using System;
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // The stream of an OnSerializeNetworkView call: each Serialize writes the value when the view sends
    // its state and reads it back into the variable when a state arrives.
    public sealed class BitStream
    {
#pragma warning disable 169, 649 // the engine's packer, written and read by the engine
        IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializec(ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializes(ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Serializeq(ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Serializev(ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Serializen(ref NetworkViewID viewID);

        public void Serialize(ref bool value)
        {
            int number = value ? 1 : 0;
            Serializeb(ref number);
            value = number != 0;
        }
        public void Serialize(ref char value)
        {
            Serializec(ref value);
        }
        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }
        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }
        public void Serialize(ref float value)
        {
            Serializef(ref value, 0.00001f);
        }
        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }
        public void Serialize(ref Quaternion value)
        {
            INTERNAL_CALL_Serializeq(ref value, 0.00001f);
        }
        public void Serialize(ref Quaternion value, float maxDelta)
        {
            INTERNAL_CALL_Serializeq(ref value, maxDelta);
        }
        public void Serialize(ref Vector3 value)
        {
            INTERNAL_CALL_Serializev(ref value, 0.00001f);
        }
        public void Serialize(ref Vector3 value, float maxDelta)
        {
            INTERNAL_CALL_Serializev(ref value, maxDelta);
        }
        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }
        public void Serialize(ref NetworkViewID viewID)
        {
            INTERNAL_CALL_Serializen(ref viewID);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serialize(ref string value);

        public extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
