/*
 * Turns a numeric kit result into an English sentence by a linear search through a constant table,
 * with one fallback text for numbers the table lacks.
 */
#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
namespace
{
struct ResultMessage
{
    int m_Result;
    const char* m_Text;
};

// Looked up by value, not by position, so entries may stand in any order; of two entries with the
// same code only the first would ever be found.
const ResultMessage kResultMessages[] = {
    {kResultOK, "No errors."},
    {kResultFileCouldNotSeek,
     "Couldn't perform seek operation. This is a limitation of the medium or the file format."},
    {kResultFileEOF, "End of file unexpectedly reached while trying to read essential data (truncated?)."},
    {kResultInvalidHandle, "An invalid object handle was used."},
    {kResultInvalidParam, "An invalid parameter was passed to this function."},
    {kResultNotReady,
     "Operation could not be performed because specified sound/DSP connection is not ready."},
    {kResultFormat, "Unsupported file or audio format."},
    {kResultFileBad, "Error loading file: the data is corrupt, truncated or larger than it may be."},
    {kResultFileNotFound, "File not found."},
    {kResultMemory, "Not enough memory or resources."},
    {kResultOutputInit, "Error initializing output device."},
    {kResultUninitialized, "This command failed because System::init was not called."},
    {kResultInitialized, "Cannot call this command after System::init."},
    {kResultInvalidPosition, "An invalid seek position was passed to this function."},
};
} // namespace

// Takes a plain int, so a number outside the result codes is accepted too. The pointer returned is
// to a string literal: it stays valid for the whole run and must not be freed.
const char* ResultText(int result)
{
    for (const ResultMessage& message : kResultMessages)
        if (message.m_Result == result)
            return message.m_Text;
    return "Unknown error.";
}
} // namespace AudioKit
