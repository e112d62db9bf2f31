#pragma once
// The device identifier scripts read (SystemInfo.deviceUniqueIdentifier): the SHA-1 digest of the
// machine's identifying text, the same for every user and every run on one installation. The text is the
// machine ID of systemd or D-Bus; the serials of boards and disks that only root may read are left out,
// or the value would change with the user running the game.

#include "Runtime/Utilities/EngineString.h"

#include <vector>

// 40 lower-case hexadecimal characters, computed on the first call and kept; empty only when the digest
// cannot be computed, and then not kept.
EngineString GetDeviceUniqueIdentifier();
// The digest of the first of machineIdFiles that holds an ID (trimmed of white space), else of the
// per-user device GUID (GetOrCreateDeviceGuid).
EngineString ComputeDeviceUniqueIdentifier(const std::vector<const char*>& machineIdFiles);
// The texts that are not empty, sorted by their bytes and joined without separators, so that the order in
// which a machine lists several parts does not change the identifier.
EngineString JoinSortedTexts(std::vector<EngineString> texts);
