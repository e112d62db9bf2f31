using System;
using ZeltaEngine;

namespace TestGame
{
    public static class WebCamTextureFixture
    {
        // The device list and the default name.
        public static string Devices()
        {
            string text = "";
            foreach (WebCamDevice device in WebCamTexture.devices)
                text += device.name + (device.isFrontFacing ? " front, " : " back, ");
            return text + new WebCamTexture().deviceName;
        }

        // A camera opened at the requested size, playing.
        public static WebCamTexture Open(string device)
        {
            WebCamTexture texture = new WebCamTexture(device, 160, 120, 30);
            texture.Play();
            return texture;
        }

        // What a script reads of a playing camera's frame.
        public static string Read(WebCamTexture texture)
        {
            Color pixel = texture.GetPixel(5, 1);
            Color32[] all = texture.GetPixels32(null);
            Color[] block = texture.GetPixels(4, 1, 2, 2);
            return texture.isPlaying + " " + texture.didUpdateThisFrame + " " + texture.deviceName + " " +
                   texture.requestedWidth + "x" + texture.requestedHeight + "@" + texture.requestedFPS + " " +
                   texture.videoRotationAngle + " | " + Bytes(pixel) + " | " + all.Length + " " +
                   Bytes(all[1 * 160 + 5]) + " | " + Bytes(block[1]) + " " + Bytes(block[3]) + " | " +
                   (texture.GetPixels(0, 0, 65536, 65536) == null) + " " + (texture.GetPixels(-1, 0, 2, 2) == null) +
                   " " + (texture.GetPixels32(new Color32[3]) == null);
        }

        // The pixel queries of a camera not playing, and Stop.
        public static string ReadStopped(WebCamTexture texture)
        {
            texture.Stop();
            return texture.isPlaying + " " + Bytes(texture.GetPixel(0, 0)) + " " + texture.GetPixels(0, 0, 2, 2).Length;
        }

        public static string Null()
        {
            try
            {
                WebCamTexture texture = null;
                texture.Play();
                return "played";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }

        static string Bytes(Color32 color)
        {
            return color.r + "," + color.g + "," + color.b + "," + color.a;
        }

        static string Bytes(Color color)
        {
            return Byte(color.r) + "," + Byte(color.g) + "," + Byte(color.b) + "," + Byte(color.a);
        }

        static int Byte(float channel)
        {
            return (int)Math.Round(channel * 255);
        }
    }
}
