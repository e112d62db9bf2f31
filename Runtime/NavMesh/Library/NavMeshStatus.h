#pragma once
// The navigation library's result word and polygon reference. The library never logs: every
// fallible operation answers with a status whose top bits say how it ended and whose low bits add
// details.

#include "Runtime/Utilities/BaseTypes.h"

typedef UInt32 NavMeshStatus;
// Names a polygon anywhere in a mesh: salt | tile slot | polygon index, from the top bit down. 0 = none.
typedef UInt32 PolyRef;

enum : NavMeshStatus
{
    kNavMeshFailure = 0x80000000u,
    kNavMeshSuccess = 0x40000000u,
    kNavMeshInProgress = 0x20000000u,
    kNavMeshStatusDetailMask = 0x00ffffffu,

    kNavMeshWrongMagic = 0x01,
    kNavMeshWrongVersion = 0x02,
    kNavMeshOutOfMemory = 0x04,
    kNavMeshInvalidParam = 0x08,
    kNavMeshBufferTooSmall = 0x10,
    kNavMeshOutOfNodes = 0x20,
    kNavMeshPartialResult = 0x40,
    kNavMeshNoUserData = 0x80
};

inline bool NavMeshStatusFailed(NavMeshStatus status)
{
    return (status & kNavMeshFailure) != 0;
}
inline bool NavMeshStatusSucceeded(NavMeshStatus status)
{
    return (status & kNavMeshSuccess) != 0;
}
inline bool NavMeshStatusInProgress(NavMeshStatus status)
{
    return (status & kNavMeshInProgress) != 0;
}
inline bool NavMeshStatusDetail(NavMeshStatus status, UInt32 detail)
{
    return (status & detail) != 0;
}
