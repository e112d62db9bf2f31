using System;
using ZeltaEngine;

namespace TestGame
{
    // Lines and trails as scripts shape them, on renderers the test builds natively; each answers with a text.
    public static class LineTrailFixture
    {
        // Three points, widths and colours; then a negative count and an index past the points, both refused.
        public static string ShapeLine(LineRenderer line)
        {
            line.SetVertexCount(3);
            line.SetPosition(2, new Vector3(1, 2, 3));
            line.SetWidth(0.5f, 2);
            line.SetColors(new Color(1, 0, 0, 1), new Color(0, 0, 1, 0.5f));
            line.useWorldSpace = false;
            line.SetPosition(3, new Vector3(9, 9, 9));
            return line.useWorldSpace.ToString();
        }

        public static string RefuseNegativeCount(LineRenderer line)
        {
            line.SetVertexCount(-1);
            return "done";
        }

        // A count near 2^31 asks for more points than memory holds.
        public static string RefuseHugeCount(LineRenderer line)
        {
            line.SetVertexCount(int.MaxValue);
            return "done";
        }

        public static string Trail(TrailRenderer trail)
        {
            trail.time = 2.5f;
            trail.startWidth = 0.25f;
            trail.endWidth = 0.75f;
            trail.autodestruct = true;
            return trail.time + " " + trail.startWidth + " " + trail.endWidth + " " + trail.autodestruct;
        }

        public static string Destroyed(LineRenderer line)
        {
            try
            {
                line.SetVertexCount(2);
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}

namespace TestGame
{
    // The legacy particle components as scripts drive them; each answers with a text.
    public static class LegacyParticleFixture
    {
        // Negative ranges stored as 0; particles in and out with degrees and colours converted.
        public static string Emitter(ParticleEmitter emitter)
        {
            emitter.minSize = -1;
            emitter.maxEnergy = -2;
            emitter.rndAngularVelocity = -3;
            emitter.emitterVelocityScale = -4;
            emitter.worldVelocity = new Vector3(1, 2, 3);
            Particle p = new Particle();
            p.position = new Vector3(5, 0, 0);
            p.rotation = 90;
            p.energy = 1;
            p.color = new Color(1, 0.5f, 0, 1);
            Particle dead = new Particle();
            emitter.particles = new Particle[] { p, dead, p };
            Particle[] read = emitter.particles;
            emitter.Emit(new Vector3(0, 1, 0), new Vector3(0, 0, 0), 1, 2, new Color(1, 0, 0, 1));
            return emitter.minSize + " " + emitter.maxEnergy + " " + emitter.rndAngularVelocity + " " +
                   emitter.emitterVelocityScale + " " + emitter.worldVelocity.y + " " + read.Length + " " +
                   read[1].rotation + " " + read[0].color.g + " " + emitter.particleCount;
        }

        public static string Animator(ParticleAnimator animator)
        {
            Color[] colors = animator.colorAnimation;
            string answer = colors.Length + " " + colors[2].a;
            colors[2] = new Color(0, 0, 0, 0);
            animator.colorAnimation = colors;
            try
            {
                animator.colorAnimation = new Color[4];
            }
            catch (ZeltaException e)
            {
                answer += " [" + e.Message + "]";
            }
            try
            {
                animator.colorAnimation = null;
            }
            catch (NullReferenceException e)
            {
                answer += " " + e.Message;
            }
            animator.autodestruct = true;
            return answer + " " + animator.colorAnimation[2].a + " " + animator.autodestruct;
        }

        public static string Renderer(ParticleRenderer renderer)
        {
            renderer.uvAnimationXTile = 0;
            string answer = renderer.uvAnimationXTile + " " + renderer.uvTiles.Length;
            renderer.uvAnimationXTile = 4;
            renderer.uvAnimationYTile = 2;
            renderer.uvAnimationCycles = -1;
            return answer + " " + renderer.uvTiles.Length + " " + renderer.uvAnimationCycles + " " + renderer.uvTiles[4].y;
        }
    }
}
