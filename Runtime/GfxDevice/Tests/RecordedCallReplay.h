#pragma once
// RecordedCallReplay: a test tool that turns the lines a RecordingGfxDevice logged back into device
// calls, so that a benchmark can set the bare cost of a frame's device calls against the cost of the
// engine code that made them.
//
// The lines are decoded once: the numbers of each call are read back in the order the recording
// device printed them, and the objects a call names (state objects by their description, buffers
// "vbo#N", combiner sets "tc#N") are made once on the target device. Replay then only calls the
// target. Values come back as "%g" printed them (six significant digits), which keeps every call and
// its integers exact and its floats close: good enough to drive any device, not to compare pixels.
//
// Only the calls a drawn frame makes are known (state, matrices, fixed-function lighting, clears,
// scissor, buffer draws and immediate mode); the lines of any other call are kept aside, so a caller
// can tell that its frame was replayed whole.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <map>
#include <string>
#include <vector>

class RecordedCallReplay
{
public:
    RecordedCallReplay(GfxDevice& target, const std::vector<std::string>& lines);
    ~RecordedCallReplay();
    RecordedCallReplay(const RecordedCallReplay&) = delete;
    RecordedCallReplay& operator=(const RecordedCallReplay&) = delete;

    // Makes every decoded call on the target, in the logged order.
    void Replay() const;

    size_t GetCallCount() const { return m_Calls.size(); }
    // The lines that name no known call, in their order.
    const std::vector<std::string>& GetUnknownLines() const { return m_UnknownLines; }

    // What a decoded call hands its replay function: the target, the object the line named (or null)
    // and the line's numbers.
    struct Context
    {
        GfxDevice& device;
        const void* object;
        const float* values;
        const ChannelAssigns& channels;
    };
    using ReplayFunction = void (*)(const Context& context);

private:
    struct Call
    {
        ReplayFunction function;
        const void* object;
        UInt32 firstValue; // into m_Values
    };

    bool Decode(const std::string& line);

    GfxDevice& m_Target;
    std::vector<Call> m_Calls;
    std::vector<float> m_Values;
    std::vector<std::string> m_UnknownLines;
    // Objects made on the target, by the name the recording gave them.
    std::map<std::string, VBO*> m_Buffers;
    std::map<std::string, TextureCombinersHandle> m_Combiners;
    // Buffer draws replay with no channels bound: the recording does not print them.
    ChannelAssigns m_Channels;
};
