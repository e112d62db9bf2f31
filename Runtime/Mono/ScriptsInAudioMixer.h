#pragma once
// A script's OnAudioFilterRead runs inside the audio mixer's block, while the mixer holds the lock that
// every audio operation takes, and (with a sound device) on the mixer's own thread while the main thread
// changes engine objects. A call from there that reaches an engine object or restarts part of the audio
// system would wait for that lock for ever, or change objects under the main thread: such calls refuse
// with a ZeltaException that names them and says why.

struct MonoObject;

// Marks the calling thread as running a script inside the mixer's block for the scope's life.
class ScopedScriptInAudioMixer
{
public:
    ScopedScriptInAudioMixer();
    ~ScopedScriptInAudioMixer();
    ScopedScriptInAudioMixer(const ScopedScriptInAudioMixer&) = delete;
    ScopedScriptInAudioMixer& operator=(const ScopedScriptInAudioMixer&) = delete;

private:
    bool m_Outer;
};

bool IsScriptInAudioMixer();
// Inside such a script raises into it the refusal of the engine call the script made (its managed class
// and method, or the class of `object` when the script runtime cannot tell); elsewhere returns. The
// caller has made no temporaries yet: a raise does not run their destructors.
void RefuseObjectInAudioMixer(MonoObject* object);
// As RefuseObjectInAudioMixer, for a binding that has no object at hand.
void RefuseBindingInAudioMixer();
