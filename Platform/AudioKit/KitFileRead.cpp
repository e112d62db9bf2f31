/*
 * Pulls a whole sound into memory through the open, read and close functions the caller supplies.
 * Opening and reading both go through one retry helper, which turns a "not ready" answer into a
 * wait if asked to and stops waiting once the shared flag is set. After a successful open, the
 * vector grows piece by piece, and each way out of the loop leads to the single close call. Bytes
 * read before a failure stay in the vector, so the result decides whether they count.
 */
#include "Platform/AudioKit/KitFileRead.h"

#include "Platform/AudioKit/SoundDecoding.h"

#include <chrono>
#include <thread>

namespace AudioKit
{
namespace
{
constexpr unsigned kFileReadPiece = 16384;
constexpr auto kNotReadyPause = std::chrono::milliseconds(5);

// Calls `attempt` until it answers something other than "not ready" (when waiting) or `stop` is set.
template <typename Attempt>
Result RetryWhileNotReady(bool waitForData, const std::atomic<bool>& stop, Attempt attempt)
{
    Result result = attempt();
    // The flag is looked at only between attempts: the first attempt is made even if it is already
    // set, and a callback that blocks delays the stop.
    while (result == kResultNotReady && waitForData && !stop.load())
    {
        std::this_thread::sleep_for(kNotReadyPause);
        result = attempt();
    }
    return result;
}
} // namespace

bool HasFileCallbacks(const CreateSoundExInfo* info)
{
    return info != nullptr && info->fileUserOpen != nullptr && info->fileUserRead != nullptr &&
           info->fileUserClose != nullptr;
}

Result ReadThroughCallbacks(const char* name, const CreateSoundExInfo& info, bool waitForData,
                            const std::atomic<bool>& stop, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    unsigned fileSize = 0;
    void* handle = nullptr;
    Result result = RetryWhileNotReady(
        waitForData, stop, [&] { return info.fileUserOpen(name, &fileSize, &handle, info.userData); });
    if (result != kResultOK)
    {
        error = "the file callbacks did not open it";
        return result;
    }
    for (;;)
    {
        const size_t at = bytes.size();
        // The test counts a full piece, so the vector stays within the limit even before it is
        // trimmed.
        if (at + kFileReadPiece > kMaxDecodedBytes)
        {
            error =
                "more than " + std::to_string(kMaxDecodedBytes) + " bytes came through the file callbacks";
            result = kResultFileBad;
            break;
        }
        bytes.resize(at + kFileReadPiece);
        unsigned got = 0;
        result = RetryWhileNotReady(waitForData, stop,
                                    [&]
                                    {
                                        // Cleared for each attempt, so a count left by a "not
                                        // ready" try is not taken for the final one.
                                        got = 0;
                                        return info.fileUserRead(handle, bytes.data() + at, kFileReadPiece,
                                                                 &got, info.userData);
                                    });
        // Trimmed before the result is looked at, so bytes that arrive together with the
        // end-of-file answer are kept.
        bytes.resize(at + std::min(got, kFileReadPiece));
        if (result == kResultFileEOF || (result == kResultOK && got == 0))
        {
            result = kResultOK;
            break;
        }
        if (result != kResultOK)
        {
            error = stop.load() ? "the sound was released while it was read"
                                : "reading through the file callbacks failed";
            break;
        }
    }
    info.fileUserClose(handle, info.userData);
    return result;
}
} // namespace AudioKit
