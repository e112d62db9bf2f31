#pragma once
// The vocabulary shared by every transfer class: option bits, field meta flags, the build target of a
// writer, the reference-remapping functor and the constant answers of the transfer queries.
//
// The visit protocol (what a class's templated Transfer calls, what each transfer class implements):
//
//   template <class TransferFunction> void MyClass::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);
//       transfer.SetVersion(2);
//       TRANSFER(m_Count);                          // transfer.Transfer(m_Count, "m_Count")
//       TRANSFER(m_Enabled);                        // a bool ...
//       transfer.Align();                           // ... so the stream is aligned after it
//       transfer.Transfer(m_Target, "m_Target", kMetaStrongReference);
//   }
//
// Every transfer class provides, as member templates or members:
//   Transfer(T& data, const char* name, int metaFlags = 0)        one named field of type T
//   TransferWithTypeString(T& data, name, typeName, metaFlags)     the same with an explicit type name
//   TransferBasicData(T& data)                                     the leaf: one fixed-size value
//   TransferSTLStyleArray(Container& data, int metaFlags = 0)      "Array": "size" then "data" elements
//   TransferSTLStyleMap(Map& data, int metaFlags = 0)              the same for map and set kinds
//   TransferTypeless(UInt32* byteCount, name, metaFlags), TransferTypelessData(byteCount, data, metaFlags)
//   Align(), SetVersion(int), AddMetaFlag(int) and the queries of TransferBase below.
// SerializeTraits<T> (SerializeTraits.h) tells a transfer how to visit a T: its type name and whether
// it is a leaf, a container or a class with its own Transfer.

#include "Runtime/Utilities/BaseTypes.h"

// ---- option bits ------------------------------------------------------------------------------------
// Given to a transfer at construction; classes read them through GetFlags. Other bits pass unchanged.
enum TransferInstructionFlags
{
    kNoTransferInstructionFlags = 0,
    kTransferRemapIDs = 0x1,          // references as (m_FileID, m_PathID) file-local identifiers
    kTransferSkipFlaggedIndex = 0x20, // ProxyTransfer: kMetaSkipIndex nodes get index -1
    kTransferLegacyFile = 0x80,       // the file's version text begins "3.5.0f5"
    kTransferFromSerializedFile = 0x100,
    kTransferSwapEndian = 0x200, // the stored data is big-endian
    kTransferNoNonCriticalMetaFlags = 0x2000,
    kTransferObjectCopy = 0x4000, // in-memory copies and clones
    kTransferOnLoadingThread = 0x800000,
    kTransferNoVersionCheck = 0x1000000,
    kTransferUnloadWalk = 0x2000000
};

// ---- meta flags -------------------------------------------------------------------------------------
// Bits attached to each field, stored per type-tree node. A field's flags are inherited by every field
// visited inside it (ProxyTransfer, RemapPPtrTransfer). The type is int: stored type trees may carry
// bits this list does not name, and any combination must stay a valid value.
enum TransferMetaFlags : int
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,      // references' m_FileID/m_PathID, a string's "Array", m_Name
    kMetaStrongReference = 0x40,  // followed by the dependency collection
    kMetaSkipIndex = 0x1000,      // with kTransferSkipFlaggedIndex the node gets index -1
    kMetaAlignBytes = 0x4000,     // the stream is aligned to 4 bytes after this field
    kMetaChildAlignBytes = 0x8000 // some descendant carries kMetaAlignBytes; never inherited
};

// ---- build target -----------------------------------------------------------------------------------
struct BuildTargetSelection
{
    int platform = -2; // -2: none
    int subTarget = 0;

    static BuildTargetSelection NoTarget() { return BuildTargetSelection(); }
    bool operator==(const BuildTargetSelection& other) const
    {
        return platform == other.platform && subTarget == other.subTarget;
    }
};

// A file's stream of a resource image: where the bytes of a large array live outside the object.
struct StreamingInfo;

// ---- reference remapping ----------------------------------------------------------------------------
// Answers the new instance ID of every reference a RemapPPtrTransfer visits.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    virtual SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) = 0;
};

// ---- safe-reading converters ------------------------------------------------------------------------
// Reads the stored value of SafeBinaryRead's open field and stores it converted into `data`.
class SafeBinaryRead;
typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

// ---- TransferBase -----------------------------------------------------------------------------------
// Option bits, the user pointer and the answers shared by most transfer classes. Each transfer class
// derives from this plain base (never from another transfer class) and hides the answers that differ.
class TransferBase
{
public:
    explicit TransferBase(int flags = 0) : m_Flags(flags) {}

    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsReadingPPtr() const { return false; }
    bool IsWritingPPtr() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsIDRemapping() const { return false; }
    bool ConvertEndianess() const { return false; }
    bool IsReadingBackwardsCompatible() const { return false; }
    bool NeedNonCriticalMetaFlags() const { return false; }
    bool GetSerializeGameRelease() const { return true; }
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    bool CompareVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool UseOptimizedReading() const { return false; }
    bool AssetMetaDataOnly() const { return false; }
    bool GetBuildDataForGameRelease() const { return false; }
    bool IsSizeOf() const { return false; }
    bool IsBlobWrite() const { return false; }
    bool IsBuildingTargetPlatform(int) const { return false; }
    bool ReadStreamingInfo(StreamingInfo*) const { return false; }
    BuildTargetSelection GetBuildingTarget() const { return BuildTargetSelection::NoTarget(); }
    bool GetTransferFileInfo(unsigned*, const char**) const { return false; }

    void SetVersion(int) {}
    void AddMetaFlag(int) {}
    void Align() {}
    void EnableResourceImage(int) {}
    void BeginMetaGroup(const char*) {}
    void EndMetaGroup() {}
    void* GetCurrentNode() const { return nullptr; }

protected:
    int m_Flags = 0;            // TransferInstructionFlags and any bits a caller passes through
    void* m_UserData = nullptr; // free for the caller
};

// One named field of the enclosing class: TRANSFER(m_Position) visits m_Position as "m_Position".
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)
