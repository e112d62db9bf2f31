#pragma once
// Clips fed by a script's PCM reader call up into the script runtime, which lies above the audio
// area: the runtime's side installs these functions at start-up. Both run on the kit's threads.

class AudioClip;

struct AudioClipScriptFeed
{
    // Fills `count` floats (all channels interleaved) from the clip's reader; on a script exception
    // (logged) the floats are left as they were.
    void (*readSamples)(AudioClip& clip, float* samples, unsigned count);
    // Tells the clip's reader where playback moved to, in samples.
    void (*setPosition)(AudioClip& clip, int position);
};

// Null uninstalls: script-fed clips then leave the kit's buffers as they are.
void SetAudioClipScriptFeed(const AudioClipScriptFeed* feed);
const AudioClipScriptFeed* GetAudioClipScriptFeed();
