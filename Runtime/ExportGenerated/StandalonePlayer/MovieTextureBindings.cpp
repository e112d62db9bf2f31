// Bindings of ZeltaEngine.MovieTexture: scripts play, pause and stop a movie, loop it, and reach the
// clip of its sound.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Video/MovieTexture.h"

#include <iterator>

namespace
{
// The bindings below reach the movie through this one place, so a wrapper without its engine
// object raises before any playback call is made.
MovieTexture& Movie(MonoObject* self)
{
    return ResolveSelf<MovieTexture>(self);
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self)
{
    Movie(self).Play();
}

// Pause and Stop are separate operations of the movie; the binding keeps no playing state of its
// own.
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    Movie(self).Pause();
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    Movie(self).Stop();
}

// The cast to AudioClip is not checked at run time, so GetMovieAudioClip must hand out nothing but
// audio clips. The script receives the clip's wrapper.
MonoObject* MovieTexture_Get_audioClip(MonoObject* self)
{
    return ObjectToScriptingObject(static_cast<AudioClip*>(Movie(self).GetMovieAudioClip()));
}

ScriptingBool MovieTexture_Get_loop(MonoObject* self)
{
    return Movie(self).GetLoop();
}

// The flag is turned into a C++ bool before it reaches the movie, and the getter lets the compiler
// convert the movie's answer back.
void MovieTexture_Set_loop(MonoObject* self, ScriptingBool loop)
{
    Movie(self).SetLoop(ScriptingBoolIsTrue(loop));
}

ScriptingBool MovieTexture_Get_isPlaying(MonoObject* self)
{
    return Movie(self).IsPlaying();
}

// Asks the movie afresh on each call, so a script can poll it until the answer turns true and then
// call Play.
ScriptingBool MovieTexture_Get_isReadyToPlay(MonoObject* self)
{
    return Movie(self).ReadyToPlay();
}

// There is no setter beside this getter or those for isPlaying, isReadyToPlay and audioClip: of
// the properties here, scripts can assign only loop.
float MovieTexture_Get_duration(MonoObject* self)
{
    return Movie(self).GetDuration();
}

// The INTERNAL_CALL_ prefix is part of the name that the managed class declares. Names are matched
// as text, so these strings must stay exactly like the managed side.
const char* const kMovieTextureBindingNames[] = {
    "ZeltaEngine.MovieTexture::INTERNAL_CALL_Play",
    "ZeltaEngine.MovieTexture::INTERNAL_CALL_Pause",
    "ZeltaEngine.MovieTexture::INTERNAL_CALL_Stop",
    "ZeltaEngine.MovieTexture::get_audioClip",
    "ZeltaEngine.MovieTexture::get_loop",
    "ZeltaEngine.MovieTexture::set_loop",
    "ZeltaEngine.MovieTexture::get_isPlaying",
    "ZeltaEngine.MovieTexture::get_isReadyToPlay",
    "ZeltaEngine.MovieTexture::get_duration",
    nullptr,
};

// Entry i serves name i of the table above. Play, Pause and Stop share one signature, so swapping
// two of them would compile and show up only as the wrong action.
const void* const kMovieTextureBindingFunctions[] = {
    BINDING_FUNCTION(MovieTexture_CUSTOM_INTERNAL_CALL_Play),
    BINDING_FUNCTION(MovieTexture_CUSTOM_INTERNAL_CALL_Pause),
    BINDING_FUNCTION(MovieTexture_CUSTOM_INTERNAL_CALL_Stop),
    BINDING_FUNCTION(MovieTexture_Get_audioClip),
    BINDING_FUNCTION(MovieTexture_Get_loop),
    BINDING_FUNCTION(MovieTexture_Set_loop),
    BINDING_FUNCTION(MovieTexture_Get_isPlaying),
    BINDING_FUNCTION(MovieTexture_Get_isReadyToPlay),
    BINDING_FUNCTION(MovieTexture_Get_duration),
    nullptr,
};
static_assert(std::size(kMovieTextureBindingNames) == std::size(kMovieTextureBindingFunctions));
} // namespace

void RegisterMovieTextureBindings()
{
    RegisterInternalCallTable(kMovieTextureBindingNames, kMovieTextureBindingFunctions);
}
