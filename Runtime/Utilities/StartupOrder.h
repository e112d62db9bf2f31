#pragma once
// The order in which start-up constructors run before main. Registration order matters (pairs are
// initialized in it and cleaned up in reverse), and C++ leaves the order between translation units
// open, so each start-up global names its place here and is constructed with that priority.

#include "Runtime/Utilities/InitializeAndCleanup.h"

// GCC init_priority values: lower runs first; 101 and above are free for programs.
#define kStartupOrderEarliest 200
#define kStartupPairAnimationBinder 210  // animation binder lookup map
#define kStartupPairObjectTables 220     // class and name lookup tables of the object system
#define kStartupPairEventManagerPool 230 // "EventManager" pool
#define kStartupPairTagMaps 240          // tag and layer lookup maps
#define kStartupPairIntermediateRendererPool 250
#define kStartupPairCommonNames 260        // common-name table of shared-name strings
#define kStartupPairComponentRequirements 270
#define kStartupPairResourceLookup 280
#define kStartupPairSafeBinaryConversions 290
#define kStartupPairTransferNameConversions 300
#define kStartupPairMemoryPoolRegistry 310
#define kStartupPairLzmaDictionary 320
#define kStartupOrderLatest 400

struct InitializeCleanupPairRegistrar
{
    InitializeCleanupPairRegistrar(RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup)
    {
        RegisterInitializeCleanupPair(initialize, cleanup);
    }
};

// Registers one initialize/cleanup pair at its fixed place of the start-up order.
#define ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(order, initialize, cleanup)                                  \
    static InitializeCleanupPairRegistrar s_InitializeCleanupPair##order __attribute__((init_priority(order))) \
        (initialize, cleanup)
