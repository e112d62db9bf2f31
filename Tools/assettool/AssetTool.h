#pragma once
// The asset tool's two commands. Each returns the process exit code; messages of the engine's log
// channel reach standard error (main.cpp points the log stream there), the command's own output goes
// to `output`.

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Tools/assettool/ReferenceCheck.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class JsonWriter;

// Prints the header, metadata and every object's fields of a serialized file, as text or as one JSON
// document. Non-zero when the file cannot be read or an object's bytes do not match its type tree.
// Without checkVersion the reader skips its version-text check of files without type trees (which
// refuses every stripped file older than format version 7, as those carry no version text).
// An asset bundle (a streamed web file) is told by its signature and dumped as DumpAssetBundle does.
int DumpSerializedFile(const std::string& path, bool json, bool checkVersion, FILE* output);
// The same for a serialized file held in memory, named `name` in messages: printed as text to output, or
// written as one JSON value into json when it is given. Nothing is printed when the file cannot be read.
int DumpSerializedBytes(const std::string& name, const std::string& bytes, bool checkVersion, FILE* output,
                        JsonWriter* json);
// Prints a streamed web file's header, its archive directory with the
// members' CRC-32, and each member as a serialized file. The body is read by the player's own in-memory
// sinks, so a damaged or truncated bundle gives the player's message on standard error and exit code 1.
int DumpAssetBundle(const std::string& path, const std::string& bytes, bool json, bool checkVersion,
                    FILE* output);

// Writes the serialized file a description asks for. Non-zero on a description error.
int BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath);
// A serialized file built from a description held in memory, not written yet: its bytes and what its
// references need for their check (ReferenceCheck.h).
struct BuiltFile
{
    std::vector<UInt8> bytes;
    FileReferences references;
};
// sourceName names the description in messages. In a data folder, folderBakes holds the folder's
// navigation bakes and fileName names the file among the folder's; without them the file's own
// navigation meshes are baked, and links name objects of the file only. False on a description error.
class NavMeshBakes;
bool BuildSerializedFileInMemory(const std::string& text, const std::string& sourceName, BuiltFile& built,
                                 const NavMeshBakes* folderBakes = nullptr,
                                 const std::string& fileName = std::string());

// Writes a whole data folder from a data-folder description (serialized files described inline, files
// copied as they are). definitions give the values of the ${NAME} placeholders in its strings. What the
// asset bundles print goes to output.
int BuildDataFolder(const std::string& descriptionPath, const std::string& outputFolder,
                    const std::vector<std::pair<std::string, std::string>>& definitions, FILE* output);

// Bakes the occlusion data a room description asks for (Tools/occlusionwriter) into a file that a
// scene settings' m_PVSData takes with `file "PATH"`. Non-zero on a description error.
int BuildOcclusionData(const std::string& descriptionPath, const std::string& outputPath);

// The text as the raw text of a quoted description string (quotes, backslashes and line ends escaped).
std::string EscapeForDescriptionString(const std::string& text);
// Encodes PNG pictures (all of one size) shown framesPerSecond a second and a 16-bit WAV into an Ogg
// movie, Theora and Vorbis, with a DURATION comment of the pictures' length, that a movie texture's
// m_MovieData takes with `file "PATH"`. Non-zero when a file cannot be read.
int BuildMovie(const std::string& outputPath, int framesPerSecond, const std::string& wavPath,
               const std::vector<std::string>& picturePaths);

// The whole file into text; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);
// Writes the bytes beside path and renames the result into place, so a failed write never leaves half
// a file under the name; permissions (when not negative) are set on the new file. Reports a failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, int permissions);

// Parses a shader source as the player would on the null device and prints each message of the parse
// as "file:line: message" to standard error. The source is written all the same, so data can hold
// broken shaders on purpose.
// Fallbacks and dependencies are looked up by name among the player's built-in shaders and the sources
// checked so far; its queue and its passes' light modes are checked as loading checks them.
void CheckShaderSource(const std::string& path, const std::string& text);
// Once every source is checked: a warning for each name that no shader has.
void ReportUnresolvedShaderNames();

// ---- object layouts -------------------------------------------------------------------------------------
// An object's type tree and the bytes the engine writes for it, to which a description's values apply.
struct ClassLayout
{
    TypeTree tree;
    std::vector<UInt8> defaultBytes;
};
class Object;
void CaptureObjectLayout(Object& object, ClassLayout& layout);

// Script behaviours: the data folder whose "Mono" and "Managed" folders hold the runtime and the game's
// assemblies (empty: none given, and script behaviours with a script are refused).
void SetScriptDataFolder(const std::string& folder);
// The layout of a behaviour bound to the script class; false with a message naming what is missing.
bool GetScriptBehaviourLayout(const std::string& className, const std::string& nameSpace,
                              const std::string& assemblyName, ClassLayout& layout, std::string& error);
