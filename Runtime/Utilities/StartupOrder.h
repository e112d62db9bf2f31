#pragma once
// The order in which start-up constructors run before main. Registration order matters (pairs are
// initialized in it and cleaned up in reverse), and C++ leaves the order between translation units
// open, so each start-up global names its place here and is constructed with that priority.

#include "Runtime/Utilities/InitializeAndCleanup.h"

// GCC init_priority values: lower runs first; 101 and above are free for programs.
#define kStartupOrderEarliest 200
#define kStartupLogChannel 205 // log file path: built early so it outlives every global that may log at exit
#define kStartupPairAnimationBinder 210  // animation binder lookup map
#define kStartupPairObjectTables 220     // class and name lookup tables of the object system
#define kStartupPairEventManagerPool 230 // "EventManager" pool
#define kStartupPairTagMaps 240          // tag and layer lookup maps
#define kStartupPairIntermediateRendererPool 250
#define kStartupPairCommonNames 260   // common-name table of shared-name strings
#define kStartupProcessorFeatures 265 // processor feature flags (CPUID)
#define kStartupPairComponentRequirements 270
#define kStartupPairResourceLookup 280
#define kStartupPairSafeBinaryConversions 290
#define kStartupPairTransferNameConversions 300
#define kStartupPairMemoryPoolRegistry 310
#define kStartupRandomSeed 315 // engine random generator, seeded from the time
#define kStartupPairLzmaDictionary 320
#define kStartupPairShaderNames 330 // shader property names and keywords fixed at start-up
#define kStartupPairStaticBatching 335 // frees the static batching index buffer at shutdown
#define kStartupOrderLatest 400

struct InitializeCleanupPairRegistrar
{
    InitializeCleanupPairRegistrar(RegisterRuntimeInitializeAndCleanupCallback initialize,
                                   RegisterRuntimeInitializeAndCleanupCallback cleanup)
    {
        RegisterInitializeCleanupPair(initialize, cleanup);
    }
};

#define ENGINE_STARTUP_CONCAT_INNER(a, b) a##b
#define ENGINE_STARTUP_CONCAT(a, b) ENGINE_STARTUP_CONCAT_INNER(a, b)

// Registers one initialize/cleanup pair at its fixed place of the start-up order. The order may be
// any constant expression (kStartupOrderLatest + 1). The registrar's name is unique in its translation
// unit (a jumbo batch may register at the same line of two files).
#define ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(order, initialize, cleanup)                                  \
    static InitializeCleanupPairRegistrar ENGINE_STARTUP_CONCAT(s_InitializeCleanupPair, __COUNTER__)        \
        __attribute__((init_priority(order))) (initialize, cleanup)
