// The body and headers of a form posted with new WWW(url, form): fields alone are sent as
// "application/x-www-form-urlencoded", a form holding binary data as "multipart/form-data" with a
// boundary that none of its values contains.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;

namespace ZeltaEngine
{
    public sealed class WWWForm
    {
        const string kBoundaryLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

        readonly List<string> names = new List<string>();
        readonly List<byte[]> values = new List<byte[]>();
        readonly List<string> fileNames = new List<string>(); // null for a plain field
        readonly List<string> types = new List<string>();
        readonly System.Random random = new System.Random();
        bool containsFiles;
        string boundary;

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding encoding)
        {
            Add(fieldName, encoding.GetBytes(value ?? ""), null, "text/plain; charset=\"" + encoding.WebName + "\"");
        }

        public void AddField(string fieldName, int value)
        {
            AddField(fieldName, value.ToString(CultureInfo.InvariantCulture));
        }

        public void AddBinaryData(string fieldName, byte[] contents)
        {
            AddBinaryData(fieldName, contents, null, null);
        }

        public void AddBinaryData(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryData(fieldName, contents, fileName, null);
        }

        // Without a file name or type, PNG bytes are "<field>.png" of "image/png", others "<field>.dat"
        // of "application/octet-stream".
        public void AddBinaryData(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            byte[] bytes = contents ?? new byte[0];
            bool png = bytes.Length >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
            containsFiles = true;
            Add(fieldName, bytes, fileName ?? fieldName + (png ? ".png" : ".dat"),
                mimeType ?? (png ? "image/png" : "application/octet-stream"));
        }

        public Dictionary<string, string> headers
        {
            get
            {
                Dictionary<string, string> result = new Dictionary<string, string>();
                result["Content-Type"] = containsFiles ? "multipart/form-data; boundary=\"" + Boundary() + "\""
                                                       : "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] data
        {
            get { return containsFiles ? Multipart() : UrlEncoded(); }
        }

        void Add(string fieldName, byte[] value, string fileName, string type)
        {
            names.Add(fieldName ?? "");
            values.Add(value);
            fileNames.Add(fileName);
            types.Add(type);
        }

        byte[] UrlEncoded()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < names.Count; ++i)
            {
                if (i > 0)
                    text.Append('&');
                text.Append(WWW.EscapeURL(names[i])).Append('=').Append(WWW.EscapeBytes(values[i]));
            }
            return Encoding.ASCII.GetBytes(text.ToString());
        }

        byte[] Multipart()
        {
            byte[] dashes = Encoding.ASCII.GetBytes("--" + Boundary());
            byte[] lineEnd = Encoding.ASCII.GetBytes("\r\n");
            MemoryStream body = new MemoryStream();
            for (int i = 0; i < names.Count; ++i)
            {
                Write(body, dashes);
                Write(body, lineEnd);
                string disposition = "Content-disposition: form-data; name=\"" + QuotedText(names[i]) + "\"";
                if (fileNames[i] != null)
                    disposition += "; filename=\"" + QuotedText(fileNames[i]) + "\"";
                Write(body, Encoding.UTF8.GetBytes("Content-Type: " + types[i] + "\r\n" + disposition + "\r\n\r\n"));
                Write(body, values[i]);
                Write(body, lineEnd);
            }
            Write(body, dashes);
            Write(body, Encoding.ASCII.GetBytes("--\r\n"));
            return body.ToArray();
        }

        static void Write(MemoryStream stream, byte[] bytes)
        {
            stream.Write(bytes, 0, bytes.Length);
        }

        // A name inside a part's quotes: a quote or a line break would end it, or the part's headers.
        static string QuotedText(string text)
        {
            return text.Replace("\"", "%22").Replace("\r", "%0D").Replace("\n", "%0A");
        }

        // 40 letters and digits, drawn again while any value contains them.
        string Boundary()
        {
            while (boundary == null || AnyValueContains(Encoding.ASCII.GetBytes(boundary)))
            {
                char[] letters = new char[40];
                for (int i = 0; i < letters.Length; ++i)
                    letters[i] = kBoundaryLetters[random.Next(kBoundaryLetters.Length)];
                boundary = new string(letters);
            }
            return boundary;
        }

        bool AnyValueContains(byte[] pattern)
        {
            foreach (byte[] value in values)
            {
                for (int start = 0; start + pattern.Length <= value.Length; ++start)
                {
                    int matched = 0;
                    while (matched < pattern.Length && value[start + matched] == pattern[matched])
                        ++matched;
                    if (matched == pattern.Length)
                        return true;
                }
            }
            return false;
        }
    }
}
