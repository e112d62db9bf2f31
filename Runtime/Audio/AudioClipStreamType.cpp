/*
 * Decides which kit sound type a download streams as, and turns away what cannot be streamed.
 * ResolveDownloadStreamType starts from the caller's type, falls back to the extension cut from
 * the URL and looked up in a constant table, then refuses MPEG whichever way it was found.
 * IsSupportedStreamType applies the same rule to a bare extension, without logging.
 */
#include "Runtime/Audio/AudioClipStreamType.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct StreamExtensionType
{
    const char* extension;
    int type;
};
// The MPEG extensions are listed although they are refused later: this lets the error tell an
// unsupported type from an unknown one.
const StreamExtensionType kStreamExtensionTypes[] = {
    {"ogg", AudioKit::kSoundTypeOggVorbis}, {"mp2", AudioKit::kSoundTypeMPEG},
    {"mp3", AudioKit::kSoundTypeMPEG},      {"wav", AudioKit::kSoundTypeWAV},
    {"it", AudioKit::kSoundTypeIT},         {"xm", AudioKit::kSoundTypeXM},
    {"s3m", AudioKit::kSoundTypeS3M},       {"mod", AudioKit::kSoundTypeMOD},
};

std::string LowerCaseExtension(std::string text)
{
    for (char& c : text)
        c = ToLower(c);
    return text;
}
} // namespace

std::string GetURLExtension(const std::string& url)
{
    // "music/Clip.OGG" gives "ogg". In "v1.2/clip" the last dot belongs to a folder, as a '/'
    // follows it, so the result is empty.
    const size_t dot = url.rfind('.');
    if (dot == std::string::npos || url.find('/', dot) != std::string::npos)
        return std::string();
    return LowerCaseExtension(url.substr(dot + 1));
}

int GetStreamTypeFromExtension(const std::string& extension)
{
    const std::string lower = LowerCaseExtension(extension);
    for (const StreamExtensionType& entry : kStreamExtensionTypes)
        if (lower == entry.extension)
            return entry.type;
    return AudioKit::kSoundTypeUnknown;
}

bool IsSupportedStreamType(const std::string& extension)
{
    const int type = GetStreamTypeFromExtension(extension);
    return type != AudioKit::kSoundTypeUnknown && type != AudioKit::kSoundTypeMPEG;
}

int ResolveDownloadStreamType(const std::string& url, int type)
{
    const std::string extension = GetURLExtension(url);
    // A type given by the caller wins, even when the extension says otherwise.
    if (type == AudioKit::kSoundTypeUnknown)
        type = GetStreamTypeFromExtension(extension);
    if (type == AudioKit::kSoundTypeUnknown)
    {
        ErrorString(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                           url.c_str()));
        return AudioKit::kSoundTypeUnknown;
    }
    if (type == AudioKit::kSoundTypeMPEG)
    {
        ErrorString(Format("Streaming of '%s' on this platform is not supported", extension.c_str()));
        return AudioKit::kSoundTypeUnknown;
    }
    return type;
}
