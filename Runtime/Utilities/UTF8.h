#pragma once
// UTF-8 <-> UTF-16 conversion, lenient: surrogate code points met in UTF-8 become U+FFFD and unpaired
// surrogates in UTF-16 are encoded as they are. Ill-formed UTF-8 fails the conversion; an incomplete
// sequence at the very end is dropped and what precedes it is kept.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

// output must have room for byteCount units (never more units than bytes are written).
// Ill-formed input: unitCount 0 and false.
bool ConvertUTF8toUTF16(const char* source, size_t byteCount, UInt16* output, size_t& unitCount);
// Ill-formed input: an empty array and false.
bool ConvertUTF8toUTF16(const EngineString& source, dynamic_array<UInt16>& output);
bool ConvertUTF16toUTF8(const UInt16* source, size_t unitCount, EngineString& output);

// The whole of source into at most outputLength units; false (nothing usable) when source is not
// entirely valid UTF-8 or does not fit. For callers that cannot accept a shortened text (paths).
bool ConvertUTF8toUTF16Bounded(const char* source, size_t byteCount, UInt16* output, size_t outputLength,
                               size_t& unitCount);
