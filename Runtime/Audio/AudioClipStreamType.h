#pragma once
// The sound type of a clip streamed from a download, taken from its URL's file extension.

#include <string>

// The URL's extension, lower-cased: the text after the last '.', or empty when a '/' comes after it
// or there is no '.'. A query stays part of it ("ogg?x=1").
std::string GetURLExtension(const std::string& url);
// The kit's sound type of an extension (compared case-insensitively); 0 (unknown) for others.
int GetStreamTypeFromExtension(const std::string& extension);
// True when the extension names a type that can be streamed here (known, and not MPEG).
bool IsSupportedStreamType(const std::string& extension);
// The type a download of `url` streams as: `type` when given (not 0), else the extension's. Logs
// and answers 0 for an unknown type or one that cannot stream here.
int ResolveDownloadStreamType(const std::string& url, int type);
