#pragma once
// SerializedFileWriter: builds a serialized file of format version 5 to 9 in either byte order, with or
// without type trees, for the asset tool that writes data folders and for tests. The player itself
// never writes serialized files.
//
// Objects are serialized with StreamedBinaryWrite in the file's byte order when added; Finish lays the
// file out (SerializedFileFormat.h):
//   version 9:    header | metadata | zero padding to 16 | objects (each starting on 8 bytes)
//   versions 5-8: header | objects (each starting on 8 bytes) | endianness byte + metadata

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TypeTree;

class SerializedFileWriter
{
public:
    struct Settings
    {
        int version = kCurrentSerializedFileVersion; // 5 to 9
        bool bigEndian = false;
        bool typeTrees = true;     // store one generated type tree per class
        bool longPathIDs = false;  // 8-byte path IDs (version 7 and later)
        SInt32 targetPlatform = 5; // version 8 and later; must be one the reader accepts to be read back
        std::string versionText = kSerializedFileEngineVersion; // version 7 and later
    };

    explicit SerializedFileWriter(const Settings& settings);
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // False (with an error) for a version the writer cannot write or long path IDs before version 7.
    bool IsValid() const { return m_Valid; }

    // Serializes the object as `pathID` with the given transfer options (kTransferRemapIDs writes its
    // references as file-local identifiers through the persistent manager). With type trees on, the
    // first object of each class also stores the class's tree. False when the path ID is already used.
    bool AddObject(SInt32 pathID, Object& object, int options = 0);
    // Adds bytes serialized elsewhere, in the file's byte order; `typeTree` (copied, may be null) is stored
    // for the type ID when the file has type trees and none is stored for it yet.
    bool AddObjectData(SInt32 pathID, SInt32 classID, SInt32 typeID, const UInt8* data, UInt32 size,
                       const TypeTree* typeTree);
    // A type ID no object of the file uses yet, for a tree that belongs to one layout of a class whose
    // objects differ in layout (script behaviours).
    SInt32 NewPerObjectTypeID();
    void AddExternalRef(const FileIdentifier& identifier);

    // The whole file.
    bool Finish(dynamic_array<UInt8>& file) const;
    // The whole file written to `path`; logs an error when it cannot be written.
    bool WriteToFile(const std::string& path) const;

private:
    struct PendingObject
    {
        SInt32 pathID;
        SInt32 classID;
        SInt32 typeID;
        dynamic_array<UInt8> data;
    };

    void BuildMetadata(const std::vector<SInt32>& byteStarts, dynamic_array<UInt8>& metadata) const;

    Settings m_Settings;
    bool m_Valid;
    std::map<SInt32, PendingObject> m_Objects; // by path ID: the table is written sorted
    std::map<SInt32, TypeTree*> m_Types;       // owned; by type ID
    SInt32 m_NextPerObjectTypeID = -1;
    std::vector<FileIdentifier> m_Externals;
};
