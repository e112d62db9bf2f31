#pragma once
// Facts the crash report needs that cannot be asked for safely inside a signal handler (the user's
// name needs the password database, the local time needs the time-zone files). They are gathered
// when a crash handler is installed and read afterwards without allocation.

// Gathers the facts; call outside any signal handler (again after a time-zone change if wanted).
void CacheCrashProcessFacts();

const char* GetCachedUserName();       // "Unknown" when not available
const char* GetCachedExecutablePath(); // "Unknown" when not available
// The offset of local time from UTC in seconds at the moment the facts were gathered.
long GetCachedUtcOffset();
// Local UTC offset at the given moment (not signal-safe).
long GetLocalUtcOffset(long long utcSeconds);
