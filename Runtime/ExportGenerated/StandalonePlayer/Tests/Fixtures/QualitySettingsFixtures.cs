using ZeltaEngine;

namespace TestGame
{
    // Quality values as a script writes and reads them back.
    public static class QualityFixture
    {
        public static int Cascades(int value)
        {
            QualitySettings.shadowCascades = value;
            return QualitySettings.shadowCascades;
        }

        public static float ShadowDistance(float value)
        {
            QualitySettings.shadowDistance = value;
            return QualitySettings.shadowDistance;
        }

        public static int QueuedFrames(int value)
        {
            QualitySettings.maxQueuedFrames = value;
            return QualitySettings.maxQueuedFrames;
        }

        // Level after stepping up past the top and down past the bottom, and the level names' count.
        public static string Levels()
        {
            int count = QualitySettings.names.Length;
            QualitySettings.SetQualityLevel(count - 1, false);
            QualitySettings.IncreaseLevel(false);
            string top = QualitySettings.GetQualityLevel().ToString();
            QualitySettings.SetQualityLevel(0, false);
            QualitySettings.DecreaseLevel(false);
            return count + " " + top + " " + QualitySettings.currentLevel + " " +
                   (QualitySettings.anisotropicFiltering == Texture.anisotropicFiltering);
        }
    }
}
