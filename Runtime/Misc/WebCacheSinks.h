#pragma once
// The web stream sinks of cached downloads: compressed or stored bodies whose members are written into
// the download cache as they arrive (see WebCacheWriter.h). Installed with
// SetWebStreamCacheSinkCreator; a download that asks for caching while caching is off is kept in memory.

#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Serialize/WebStreamSink.h"

// Null when caching is off, the stored size is bad or the cache cannot take the download.
WebStreamSink* CreateWebStreamCacheSink(const WebStreamHeader& header, const char* cacheURL,
                                        int cacheVersion);
