using System;
using ZeltaEngine;

namespace TestGame
{
    // Particle systems as scripts drive them, on systems the test builds natively; each answers with a text.
    public static class ParticleFixture
    {
        static ParticleSystem.Particle Make(float x, float lifetime, float startLifetime, float size)
        {
            ParticleSystem.Particle particle = new ParticleSystem.Particle();
            particle.position = new Vector3(x, 0, 0);
            particle.lifetime = lifetime;
            particle.startLifetime = startLifetime;
            particle.size = size;
            return particle;
        }

        // SetParticles with a size of -1, 1000 and 2 over an array of 3, and with no array (which keeps the
        // particles); GetParticles into arrays shorter and longer than the count, and into no array.
        public static string ArraySizes(ParticleSystem system)
        {
            ParticleSystem.Particle[] three = { Make(1, 1, 1, 1), Make(2, 1, 1, 1), Make(3, 1, 1, 1) };
            string counts = "";
            foreach (int size in new int[] { -1, 1000, 2 })
            {
                system.SetParticles(three, size);
                counts += system.particleCount + " ";
            }
            try { system.SetParticles(null, -1); counts += "set "; }
            catch (NullReferenceException) { counts += "null "; }
            counts += system.particleCount + " ";
            system.SetParticles(three, -1);
            ParticleSystem.Particle[] two = new ParticleSystem.Particle[2];
            ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
            string got = system.GetParticles(two) + " " + system.GetParticles(ten) + " " + ten[2].position.x;
            try { got += " " + system.GetParticles(null); }
            catch (NullReferenceException) { got += " null"; }
            return counts + got;
        }

        // Records living longer than their start are cut to it; those with no lifetime left die at once.
        public static string Lifetimes(ParticleSystem system)
        {
            system.SetParticles(new ParticleSystem.Particle[] { Make(1, 5, 2, 1), Make(2, -1, 2, 1), Make(3, 0.5f, 2, 1) }, -1);
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[4];
            int n = system.GetParticles(back);
            float longest = 0;
            for (int i = 0; i < n; ++i)
                longest = Math.Max(longest, back[i].lifetime);
            system.Emit(Make(0, 0, 1, 1));
            int afterDead = system.particleCount;
            system.Emit(Make(0, 3, 1, 1));
            return n + " " + longest + " " + afterDead + " " + system.particleCount + " " + system.isPlaying;
        }

        // Settings through their properties, and playback.
        public static string Settings(ParticleSystem system, ParticleSystemRenderer renderer)
        {
            system.startSpeed = 4;
            system.startLifetime = 2.5f;
            system.emissionRate = 0;
            system.startColor = new Color { r = 1, g = 0, b = 0, a = 1 };
            system.loop = false;
            renderer.renderMode = ParticleSystemRenderMode.Stretch;
            renderer.lengthScale = 3;
            system.Play();
            system.Emit(7);
            string state = system.particleCount + " " + system.isPlaying + " " + system.IsAlive();
            system.Stop();
            system.Clear();
            return state + " " + system.startSpeed + " " + system.startLifetime + " " + system.startColor.r + " " +
                   system.startColor.g + " " + system.loop + " " + system.isStopped + " " + system.particleCount + " " +
                   renderer.renderMode + " " + renderer.lengthScale + " " + (renderer.mesh == null);
        }

        public static string SetOne(ParticleSystem system, string property)
        {
            switch (property)
            {
                case "startSize": system.startSize = 2; break;
                case "startRotation": system.startRotation = 2; break;
                case "emissionRate": system.emissionRate = 2; break;
                case "startSpeed": system.startSpeed = 2; break;
                case "startLifetime": system.startLifetime = 2; break;
                case "gravityModifier": system.gravityModifier = 2; break;
                case "enableEmission": system.enableEmission = false; break;
                default: return "unknown";
            }
            return "set";
        }

        public static string Destroyed(ParticleSystem system)
        {
            try
            {
                return system.particleCount.ToString();
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
