#pragma once
// Object transfer to and from memory: an object's persistent state serialized into a byte vector and
// read back, and the copy of one object's state into another of the same class. They drive the class's
// own Transfer through its virtual transfer redirections over the vector cachers.
// (The dependency walk over strong references produces objects and lives with the object model:
// Runtime/BaseClasses/CollectDependentObjects.h.)

#include "Runtime/Utilities/dynamic_array.h"

class Object;

// Replaces the vector's content with the object's binary serialization in native byte order. Logs
// "Error while writing serialized data." when the writer cannot complete.
void WriteObjectToVector(Object& object, dynamic_array<UInt8>* data, int options = 0);
// Reads that serialization into the object. Logs "Error while reading serialized data." when the read
// ran past the vector's end.
void ReadObjectFromVector(Object* object, const dynamic_array<UInt8>& data, int options = 0);
// Copies the source's persistent state into the destination (same class, and for classes with per-object
// type trees the same tree) and wakes the destination with AwakeFromLoad mode 4. Otherwise logs
// "Source and Destination Types do not match" and copies nothing.
void CopySerialized(Object& source, Object& destination);
