// The web-request binding group: ZeltaEngine.WWW, the script handle of a download or of a versioned
// asset-bundle request (its first field holds the engine request, one reference of which it owns), and
// ZeltaEngine.Caching, the download cache's settings and queries, and ZeltaEngine.ZeltaLogWriter, through
// which the scripts' console output reaches the log.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipStreamType.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MovieTexture.h"

#include <cstring>
#include <iterator>

namespace
{
// ---- WWW ------------------------------------------------------------------------------------------------

WWW& ResolveRequest(MonoObject* self)
{
    // A null handle and one whose native pointer was cleared by WWW_DestroyWWW end in the same
    // exception. The dereference below relies on the raise not returning.
    WWW* request = self != nullptr ? static_cast<WWW*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (request == nullptr)
        RaiseNullException("WWW class has already been disposed.");
    return *request;
}

// Detaches the wrapper from its request and gives up the wrapper's reference. It reads the pointer
// directly instead of through ResolveRequest, because a handle that is already empty is a normal
// case here and must not raise.
void WWW_DestroyWWW(MonoObject* self, ScriptingBool cancel)
{
    WWW* request = static_cast<WWW*>(GetNativePointerFromScriptingObject(self));
    // The field is cleared before the release, so a second call, such as a finalizer running after
    // an explicit dispose, finds null and returns without releasing the same reference twice.
    SetNativePointerOnScriptingObject(self, nullptr);
    if (request == nullptr)
        return;
    // Cancelling comes first, while the wrapper's reference still keeps the request alive; after
    // the release the pointer must not be used.
    if (ScriptingBoolIsTrue(cancel))
        request->Cancel();
    // The finalizer of a request the script never disposed calls this on its own thread.
    request->ReleaseFromAnyThread();
}

// Starts a plain request for this wrapper. The headers come as one flat array of alternating names
// and values, and the script's strings are converted to native ones before the request is created.
void WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    WWWHeaders table;
    // Rounds down to whole pairs: an array of 5 strings gives 5 / 2 * 2 = 4, so a last name
    // without a value is dropped and pairs[i + 1] stays inside the array. A missing array counts
    // as 0.
    const int headerCount = GetScriptingArraySizeOrZero(headers) / 2 * 2;
    MonoString** pairs =
        headerCount > 0 ? static_cast<MonoString**>(GetScriptingArrayStart(headers)) : nullptr;
    for (int i = 0; i < headerCount; i += 2)
    {
        // A null name or value is taken as an empty string, since the conversion is made for
        // non-null strings alone.
        const std::string name = pairs[i] != nullptr ? ScriptingStringToCpp(pairs[i]) : std::string();
        const std::string value =
            pairs[i + 1] != nullptr ? ScriptingStringToCpp(pairs[i + 1]) : std::string();
        // Assignment by key means that when the same name occurs twice, the later value replaces
        // the earlier one.
        table[EngineString(name.c_str())] = EngineString(value.c_str());
    }
    const char* body =
        postData != nullptr ? static_cast<const char*>(GetScriptingArrayStart(postData)) : nullptr;
    // No post data is passed on as a null body with length -1, as the other requests in this group
    // do; an empty array is told apart from it by its length of 0.
    const int length = postData != nullptr ? GetScriptingArraySize(postData) : -1;
    const std::string address = url != nullptr ? ScriptingStringToCpp(url) : std::string();
    // A wrapper holds one request: one it held already is nobody's after this, so it is cancelled.
    WWW_DestroyWWW(self, true);
    // The reference returned by Create becomes the wrapper's own and is given back in
    // WWW_DestroyWWW. The trailing false, 0, 0 stand where WWW_CtorCached passes true, its version
    // and its checksum.
    SetNativePointerOnScriptingObject(self, WWW::Create(address.c_str(), body, length, table, false, 0, 0));
}

// The versioned asset-bundle request of WWW.LoadFromCacheOrDownload.
void WWW_CtorCached(MonoObject* self, MonoString* url, int version, UInt32 crc)
{
    const std::string address = url != nullptr ? ScriptingStringToCpp(url) : std::string();
    WWW_DestroyWWW(self, true);
    // Same ownership as in WWW_InitWWW, but with no body and no headers, and with the flag that
    // makes this a versioned request. RefuseCachedData later recognises such requests by their
    // type.
    SetNativePointerOnScriptingObject(
        self, WWW::Create(address.c_str(), nullptr, -1, WWWHeaders(), true, version, crc));
}

// The raw data of a versioned bundle request is not the script's: only its bundle is.
bool RefuseCachedData(WWW& request)
{
    // True means the caller must stop at once with its empty result, the error having been logged
    // here. The bindings ask this before they query the download's state or create an object, so a
    // refusal leaves nothing to clean up.
    if (request.GetType() != WWW::kWWWTypeCached)
        return false;
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return true;
}

MonoString* WWW_Get_responseHeadersString(MonoObject* self)
{
    return ScriptingStringNew(ResolveRequest(self).GetResponseHeaders().c_str());
}

// Copies the download into a new managed array. A versioned request gives null, while a download
// that is not available gives an empty array, so the two cases differ for the script.
MonoArray* WWW_Get_bytes(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    if (RefuseCachedData(request))
        return nullptr;
    const bool available = request.HasDownloadedOrMayBlock();
    const size_t size = available ? request.GetSize() : 0;
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), size);
    // With no bytes there is nothing to copy, and the request's data pointer is not asked for,
    // which matters when the download was not available.
    if (size > 0)
        std::memcpy(GetScriptingArrayStart(bytes), request.GetData(), size);
    return bytes;
}

int WWW_Get_size(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    // The result 0 covers a refused versioned request, a download that is not available and one
    // that is really empty; the first is told apart by its logged error.
    if (RefuseCachedData(request) || !request.HasDownloadedOrMayBlock())
        return 0;
    return int(request.GetSize());
}

// Fetches without waiting: a download not done yet gives the empty string (after the accessors' error).
MonoString* WWW_GetURL(MonoString* url)
{
    const std::string address = url != nullptr ? ScriptingStringToCpp(url) : std::string();
    // This request has no wrapper, so the reference from Create belongs to this function and must
    // be released on the way out.
    WWW* request = WWW::Create(address.c_str(), nullptr, -1, WWWHeaders(), false, 0, 0);
    MonoString* text = nullptr;
    if (request->HasDownloadedOrMayBlock())
    {
        const size_t size = request->GetSize();
        // The string is made with an explicit length because the data is raw bytes with no
        // promised terminator. It has to be made before the release below, since the bytes belong
        // to the request.
        text = ScriptingStringNewWithLength(reinterpret_cast<const char*>(request->GetData()), int(size));
    }
    request->Release();
    return text != nullptr ? text : ScriptingStringNew("");
}

int WWW_Get_threadPriority(MonoObject* self)
{
    return ResolveRequest(self).GetThreadPriority();
}

void WWW_Set_threadPriority(MonoObject* self, int priority)
{
    ResolveRequest(self).SetThreadPriority(ThreadPriority(priority));
}

MonoString* WWW_Get_error(MonoObject* self)
{
    const EngineString error = ResolveRequest(self).GetError();
    // No error is reported as null rather than as an empty string, so a script can test the
    // property against null.
    return error.empty() ? nullptr : ScriptingStringNew(error.c_str());
}

ScriptingBool WWW_Get_isDone(MonoObject* self)
{
    return ResolveRequest(self).IsDone();
}

float WWW_Get_progress(MonoObject* self)
{
    return ResolveRequest(self).GetProgress();
}

float WWW_Get_uploadProgress(MonoObject* self)
{
    return ResolveRequest(self).GetUploadProgress();
}

MonoString* WWW_Get_url(MonoObject* self)
{
    return ScriptingStringNew(ResolveRequest(self).GetUrl());
}

MonoObject* WWW_Get_assetBundle(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    // The type test is what makes the cast valid. A versioned request holds its bundle itself,
    // whereas for a plain one the bundle is obtained from the downloaded data.
    if (request.GetType() == WWW::kWWWTypeCached)
        return ObjectToScriptingObject(static_cast<WWWCached&>(request).GetAssetBundle());
    return ObjectToScriptingObject(GetAssetBundleFromDownload(request));
}

// A new movie texture playing the download as its bytes arrive.
MonoObject* WWW_Get_movie(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    if (RefuseCachedData(request))
        return nullptr;
    MovieTexture* movie = Object::Produce<MovieTexture>();
    movie->Reset();
    // The movie is tied to the request instead of to a finished buffer, which is why this binding,
    // unlike the texture ones, does not ask whether the download is complete.
    movie->SetMovieStream(&request);
    return ObjectToScriptingObject(movie);
}

// Only a download the security policy allows may be read back by scripts.
bool AccessAllowed(WWW& request)
{
    // Exactly 1 counts as permission; a request reporting another value is treated as not allowed.
    return request.GetSecurityPolicy() == 1;
}

// A new texture holding the downloaded image; bytes that are no image leave it the error image.
MonoObject* WWW_GetTexture(MonoObject* self, ScriptingBool markNonReadable)
{
    WWW& request = ResolveRequest(self);
    if (RefuseCachedData(request))
        return nullptr;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const bool available = request.HasDownloadedOrMayBlock();
    // When the download is not available the loader is given null and size 0 instead of the call
    // being skipped, so the script still receives a texture object and not null.
    LoadMemoryImageIntoTexture(*texture, available ? request.GetData() : nullptr,
                               available ? request.GetSize() : 0, kImageLoadUncompressed,
                               ScriptingBoolIsTrue(markNonReadable));
    // Without permission the texture is still returned, but its pixels are closed to scripts,
    // whatever markNonReadable asked for.
    if (!AccessAllowed(request))
        texture->SetIsReadable(false);
    return ObjectToScriptingObject(texture);
}

// A DXT texture gets the image compressed again; any other takes it uncompressed.
void WWW_LoadImageIntoTexture(MonoObject* self, MonoObject* target)
{
    WWW& request = ResolveRequest(self);
    // Tested before the target is touched, so a refused or unavailable download leaves the
    // texture's present content as it was, where WWW_GetTexture would go on with empty data.
    if (RefuseCachedData(request) || !request.HasDownloadedOrMayBlock())
        return;
    Texture2D& texture = ResolveSelf<Texture2D>(target);
    // The texture's format before the load decides the mode, so it must be read before the new
    // image goes in.
    const int loadMode =
        IsCompressedDXTTextureFormat(texture.GetTextureFormat()) ? kImageLoadDXTHighQuality : kImageLoadUncompressed;
    LoadMemoryImageIntoTexture(texture, request.GetData(), request.GetSize(), loadMode, false);
    if (!AccessAllowed(request))
        texture.SetIsReadable(false);
}

// Whether a script's audio type names one of the sound types.
bool IsSoundType(int audioType)
{
    // The value is a plain integer from the script, so it may match no enumerator. The accepted
    // ones are listed by name, and a sound type added elsewhere stays refused by WWW_GetAudioClip
    // until it is listed here too.
    switch (audioType)
    {
    case AudioKit::kSoundTypeUnknown: case AudioKit::kSoundTypeAIFF: case AudioKit::kSoundTypeFLAC:
    case AudioKit::kSoundTypeIT: case AudioKit::kSoundTypeMOD: case AudioKit::kSoundTypeMPEG:
    case AudioKit::kSoundTypeOggVorbis: case AudioKit::kSoundTypeRaw: case AudioKit::kSoundTypeS3M:
    case AudioKit::kSoundTypeUser: case AudioKit::kSoundTypeWAV: case AudioKit::kSoundTypeXM:
    case AudioKit::kSoundTypeMIDI:
        return true;
    default:
        return false;
    }
}

// A new clip bound to the download: played once it has arrived, or while it arrives with `stream`.
// A type the download cannot be played as, or one that is no sound type at all, leaves no clip.
MonoObject* WWW_GetAudioClip(MonoObject* self, ScriptingBool threeD, ScriptingBool stream, int audioType)
{
    WWW& request = ResolveRequest(self);
    // Both refusals come before the clip is produced, so neither leaves an object to delete.
    if (RefuseCachedData(request) || !IsSoundType(audioType))
        return nullptr;
    AudioClip* clip = Object::Produce<AudioClip>();
    clip->Reset();
    clip->Set3D(ScriptingBoolIsTrue(threeD));
    // The clip is linked to the request itself, so no completion check is made here. On failure
    // the clip just produced has no wrapper and would be left behind, hence the delete.
    if (!clip->InitStream(&request, nullptr, ScriptingBoolIsTrue(stream), audioType))
    {
        DeleteObjectInternal(clip);
        return nullptr;
    }
    return ObjectToScriptingObject(clip);
}

// The downloaded bytes decoded as one Ogg Vorbis clip, named after the URL's file.
MonoObject* WWW_Get_oggVorbis(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    if (RefuseCachedData(request))
        return nullptr;
    // Asked before the download's state, so a platform without this format reports that reason
    // whether or not the bytes have arrived.
    if (!IsSupportedStreamType("ogg"))
    {
        ErrorString("Streaming of 'ogg' on this platform is not supported");
        return nullptr;
    }
    if (!request.HasDownloadedOrMayBlock())
        return nullptr;
    AudioClip* clip = Object::Produce<AudioClip>();
    clip->Reset();
    clip->SetName(GetLastPathComponent(request.GetUrl()).c_str());
    // Unlike WWW_GetAudioClip this hands over the bytes themselves, which is why the download had
    // to be available first. A failed decode deletes the clip and gives null.
    if (!clip->InitWithData(request.GetData(), request.GetSize(), false, false, AudioClip::kDecompressOnLoad,
                            AudioKit::kSoundTypeOggVorbis, 0))
    {
        DeleteObjectInternal(clip);
        return nullptr;
    }
    return ObjectToScriptingObject(clip);
}

// Web files load only in a browser's player: this one only says so.
void WWW_LoadZeltaWeb(MonoObject* self)
{
    WWW& request = ResolveRequest(self);
    if (RefuseCachedData(request) || !request.HasDownloadedOrMayBlock())
        return;
    // The raise leaves the function, so a refused file is not announced in the log line below.
    if (!AccessAllowed(request))
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    LogString(Format("Requested loading zelta web file %s. This will only be loaded in the web player.",
                     request.GetUrl()));
}

// Entry i here belongs to entry i of kWWWBindingFunctions, and the final null ends the table. A
// new binding must go to the same position in both lists.
const char* const kWWWBindingNames[] = {
    "ZeltaEngine.WWW::DestroyWWW",
    "ZeltaEngine.WWW::InitWWW",
    "ZeltaEngine.WWW::get_responseHeadersString",
    "ZeltaEngine.WWW::get_bytes",
    "ZeltaEngine.WWW::get_size",
    "ZeltaEngine.WWW::get_error",
    "ZeltaEngine.WWW::GetTexture",
    "ZeltaEngine.WWW::GetAudioClip",
    "ZeltaEngine.WWW::get_movie",
    "ZeltaEngine.WWW::LoadImageIntoTexture",
    "ZeltaEngine.WWW::get_isDone",
    "ZeltaEngine.WWW::GetURL",
    "ZeltaEngine.WWW::get_progress",
    "ZeltaEngine.WWW::get_uploadProgress",
    "ZeltaEngine.WWW::LoadZeltaWeb",
    "ZeltaEngine.WWW::get_oggVorbis",
    "ZeltaEngine.WWW::get_url",
    "ZeltaEngine.WWW::get_assetBundle",
    "ZeltaEngine.WWW::get_threadPriority",
    "ZeltaEngine.WWW::set_threadPriority",
    "ZeltaEngine.WWW::.ctor",
    nullptr,
};

// Order matters: two swapped entries would still compile, but a script method would then enter a
// function with another signature. The constructor's name, last in the list, leads to
// WWW_CtorCached.
const void* const kWWWBindingFunctions[] = {
    BINDING_FUNCTION(WWW_DestroyWWW),
    BINDING_FUNCTION(WWW_InitWWW),
    BINDING_FUNCTION(WWW_Get_responseHeadersString),
    BINDING_FUNCTION(WWW_Get_bytes),
    BINDING_FUNCTION(WWW_Get_size),
    BINDING_FUNCTION(WWW_Get_error),
    BINDING_FUNCTION(WWW_GetTexture),
    BINDING_FUNCTION(WWW_GetAudioClip),
    BINDING_FUNCTION(WWW_Get_movie),
    BINDING_FUNCTION(WWW_LoadImageIntoTexture),
    BINDING_FUNCTION(WWW_Get_isDone),
    BINDING_FUNCTION(WWW_GetURL),
    BINDING_FUNCTION(WWW_Get_progress),
    BINDING_FUNCTION(WWW_Get_uploadProgress),
    BINDING_FUNCTION(WWW_LoadZeltaWeb),
    BINDING_FUNCTION(WWW_Get_oggVorbis),
    BINDING_FUNCTION(WWW_Get_url),
    BINDING_FUNCTION(WWW_Get_assetBundle),
    BINDING_FUNCTION(WWW_Get_threadPriority),
    BINDING_FUNCTION(WWW_Set_threadPriority),
    BINDING_FUNCTION(WWW_CtorCached),
    nullptr,
};
// Catches an entry added to one list and forgotten in the other. It compares lengths alone and
// cannot notice a different order.
static_assert(std::size(kWWWBindingNames) == std::size(kWWWBindingFunctions));

// ---- Caching --------------------------------------------------------------------------------------------

ScriptingBool Caching_CleanCache()
{
    // Without a current cache nothing is cleaned and the script gets false. The other cache
    // queries below also have an answer for that case instead of raising.
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr && cache->CleanCache();
}

ScriptingBool Caching_CleanNamedCache(MonoString* name)
{
    // The null test comes first and short-circuits, so a null name gives false and is not
    // converted.
    return name != nullptr && GetCachingManager().CleanNamedCache(ScriptingStringToCpp(name).c_str());
}

// Single versions are neither listed nor deleted by scripts.
ScriptingBool Caching_DeleteFromCache(MonoString*)
{
    // False whatever the URL; the unnamed parameter is kept so that the signature matches the
    // script's call.
    return false;
}

int Caching_GetVersionFromCache(MonoString*)
{
    // The fixed answer -1, for whatever URL is asked.
    return -1;
}

ScriptingBool Caching_IsVersionCached(MonoString* url, int version)
{
    return url != nullptr && GetCachingManager().IsVersionCached(ScriptingStringToCpp(url).c_str(), version);
}

ScriptingBool Caching_MarkAsUsed(MonoString* url, int version)
{
    return url != nullptr && GetCachingManager().MarkAsUsed(ScriptingStringToCpp(url).c_str(), version);
}

// The managed CacheIndex, field by field.
struct ScriptingCacheIndex
{
    // The elements are written straight into the managed array's memory, so the order and types of
    // these fields must equal the managed struct's. With 8-byte pointers an element takes 8 + 4 +
    // 4 = 16 bytes.
    MonoString* name;
    int bytesUsed;
    int expires;
};

// Each cache's name, bytes used and expiration time (their low 32 bits).
MonoArray* Caching_Get_index()
{
    const std::vector<CacheListing> caches = GetCachingManager().ListCaches();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().cacheIndex, caches.size());
    for (size_t i = 0; i < caches.size(); ++i)
    {
        MonoString* name = ScriptingStringNew(caches[i].name.c_str());
        // Taken after the string is made: a collection in between may move the array.
        ScriptingCacheIndex& element = static_cast<ScriptingCacheIndex*>(GetScriptingArrayStart(array))[i];
        // A reference stored into the managed heap goes through the collector's barrier so that
        // the collector learns of it; the plain integers below need none.
        mono_gc_wbarrier_generic_store(&element.name, reinterpret_cast<MonoObject*>(name));
        // Larger values wrap: 5 GiB, 5368709120 bytes, arrives as 1073741824, and 3 GiB,
        // 3221225472 bytes, arrives as -1073741824.
        element.bytesUsed = int(UInt32(caches[i].bytesUsed));
        element.expires = int(UInt32(caches[i].expiration));
    }
    return array;
}

SInt64 Caching_Get_spaceFree()
{
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    // Room left under the cache's own limit, not on the disk: a limit of 1000 with 400 used gives
    // 600. The difference is not clamped here, and no current cache gives 0.
    return cache != nullptr ? cache->GetMaximumBytes() - cache->GetBytesUsed() : 0;
}

SInt64 Caching_Get_spaceUsed()
{
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr ? cache->GetBytesUsed() : 0;
}

SInt64 Caching_Get_maximumAvailableDiskSpace()
{
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr ? cache->GetMaximumBytes() : 0;
}

void Caching_Set_maximumAvailableDiskSpace(SInt64 bytes)
{
    // With no current cache the new limit is dropped silently, and reading the property back then
    // gives 0.
    if (DownloadCache* cache = GetCachingManager().GetCurrentCache())
        cache->SetMaximumBytes(bytes);
}

int Caching_Get_expirationDelay()
{
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    // Without a cache the longest delay is reported, not 0, which would read as immediate expiry.
    return cache != nullptr ? cache->GetExpirationDelay() : kMaxCacheExpirationDelay;
}

void Caching_Set_expirationDelay(int seconds)
{
    if (DownloadCache* cache = GetCachingManager().GetCurrentCache())
        cache->SetExpirationDelay(seconds);
}

ScriptingBool Caching_Get_enabled()
{
    return GetCachingManager().IsEnabled();
}

void Caching_Set_enabled(ScriptingBool enabled)
{
    GetCachingManager().SetEnabled(ScriptingBoolIsTrue(enabled));
}

ScriptingBool Caching_Get_ready()
{
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    // No current cache counts as not ready, so a script polling this property simply goes on
    // waiting.
    return cache != nullptr && cache->IsReady();
}

const char* const kCachingBindingNames[] = {
    "ZeltaEngine.Caching::CleanCache",
    "ZeltaEngine.Caching::CleanNamedCache",
    "ZeltaEngine.Caching::DeleteFromCache",
    "ZeltaEngine.Caching::GetVersionFromCache",
    "ZeltaEngine.Caching::IsVersionCached",
    "ZeltaEngine.Caching::MarkAsUsed",
    "ZeltaEngine.Caching::get_index",
    "ZeltaEngine.Caching::get_spaceFree",
    "ZeltaEngine.Caching::get_maximumAvailableDiskSpace",
    "ZeltaEngine.Caching::set_maximumAvailableDiskSpace",
    "ZeltaEngine.Caching::get_spaceOccupied",
    "ZeltaEngine.Caching::get_spaceAvailable",
    "ZeltaEngine.Caching::get_spaceUsed",
    "ZeltaEngine.Caching::get_expirationDelay",
    "ZeltaEngine.Caching::set_expirationDelay",
    "ZeltaEngine.Caching::get_enabled",
    "ZeltaEngine.Caching::set_enabled",
    "ZeltaEngine.Caching::get_ready",
    nullptr,
};

// Some functions serve two names: Caching_Get_spaceUsed answers both get_spaceOccupied and
// get_spaceUsed, and Caching_Get_spaceFree both get_spaceFree and get_spaceAvailable.
const void* const kCachingBindingFunctions[] = {
    BINDING_FUNCTION(Caching_CleanCache),
    BINDING_FUNCTION(Caching_CleanNamedCache),
    BINDING_FUNCTION(Caching_DeleteFromCache),
    BINDING_FUNCTION(Caching_GetVersionFromCache),
    BINDING_FUNCTION(Caching_IsVersionCached),
    BINDING_FUNCTION(Caching_MarkAsUsed),
    BINDING_FUNCTION(Caching_Get_index),
    BINDING_FUNCTION(Caching_Get_spaceFree),
    BINDING_FUNCTION(Caching_Get_maximumAvailableDiskSpace),
    BINDING_FUNCTION(Caching_Set_maximumAvailableDiskSpace),
    BINDING_FUNCTION(Caching_Get_spaceUsed),
    BINDING_FUNCTION(Caching_Get_spaceFree),
    BINDING_FUNCTION(Caching_Get_spaceUsed),
    BINDING_FUNCTION(Caching_Get_expirationDelay),
    BINDING_FUNCTION(Caching_Set_expirationDelay),
    BINDING_FUNCTION(Caching_Get_enabled),
    BINDING_FUNCTION(Caching_Set_enabled),
    BINDING_FUNCTION(Caching_Get_ready),
    nullptr,
};
static_assert(std::size(kCachingBindingNames) == std::size(kCachingBindingFunctions));
// The text as written, without a line end of its own: the writer hands over line ends as text.
void ZeltaLogWriter_CUSTOM_WriteStringToZeltaLog(MonoString* message)
{
    // The message is passed as an argument to "%s" and not as the format, so a percent sign in a
    // script's text is printed as it stands. A null message writes nothing.
    if (message != nullptr)
        ConsolePrintf("%s", ScriptingStringToCpp(message).c_str());
}

const char* const kZeltaLogWriterBindingNames[] = {
    "ZeltaEngine.ZeltaLogWriter::WriteStringToZeltaLog",
    nullptr,
};

const void* const kZeltaLogWriterBindingFunctions[] = {
    BINDING_FUNCTION(ZeltaLogWriter_CUSTOM_WriteStringToZeltaLog),
    nullptr,
};
static_assert(std::size(kZeltaLogWriterBindingNames) == std::size(kZeltaLogWriterBindingFunctions));
} // namespace

// The functions above are private to this source file, so these tables are how scripts get to
// them; registration has to happen before a script calls one of the methods.
void Export_ZeltaEngineWWW()
{
    RegisterInternalCallTable(kWWWBindingNames, kWWWBindingFunctions);
    RegisterInternalCallTable(kCachingBindingNames, kCachingBindingFunctions);
    RegisterInternalCallTable(kZeltaLogWriterBindingNames, kZeltaLogWriterBindingFunctions);
}
