using System;
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // Property values for one draw, applied over the material's.
    public sealed class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;

        public MaterialPropertyBlock()
        {
            InitBlock();
        }

        ~MaterialPropertyBlock()
        {
            DestroyBlock();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void InitBlock();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void DestroyBlock();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddFloat(string name, float value);

        public void AddVector(string name, Vector4 value)
        {
            INTERNAL_CALL_AddVector(this, name, ref value);
        }

        public void AddColor(string name, Color value)
        {
            INTERNAL_CALL_AddColor(this, name, ref value);
        }

        public void AddMatrix(string name, Matrix4x4 value)
        {
            INTERNAL_CALL_AddMatrix(this, name, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddVector(MaterialPropertyBlock self, string name, ref Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddColor(MaterialPropertyBlock self, string name, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddMatrix(MaterialPropertyBlock self, string name, ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();
    }
}
