/*
 * Computes packed version numbers at compile time, so that content versions can be compared as
 * plain integers.
 */
#pragma once
// The engine versions against which stored content versions are compared.

#include "Runtime/Utilities/VersionNumbers.h"

// Packs to 0x03204001: major 03, minor 2, patch 0, letter 'a' as 4, build 001.
inline constexpr UInt32 kZeltaVersion_3_2_0a1 = GetNumericVersion("3.2.0a1");
inline constexpr UInt32 kZeltaVersion_3_3_0a1 = GetNumericVersion("3.3.0a1");
inline constexpr UInt32 kZeltaVersion_3_4_0a1 = GetNumericVersion("3.4.0a1");
inline constexpr UInt32 kZeltaVersion_3_5_0a1 = GetNumericVersion("3.5.0a1");
inline constexpr UInt32 kZeltaVersion_3_5_3a1 = GetNumericVersion("3.5.3a1");
inline constexpr UInt32 kZeltaVersion_4_0_0a1 = GetNumericVersion("4.0.0a1");
// 0x04104001 here and 0x04104003 for a3 differ only in the build digits.
inline constexpr UInt32 kZeltaVersion_4_1_0a1 = GetNumericVersion("4.1.0a1");
inline constexpr UInt32 kZeltaVersion_4_1_0a3 = GetNumericVersion("4.1.0a3");
inline constexpr UInt32 kZeltaVersion_4_1_1a1 = GetNumericVersion("4.1.1a1");
inline constexpr UInt32 kZeltaVersion_4_2_0a1 = GetNumericVersion("4.2.0a1");
