#pragma once
// The hook through which the script runtime computes stack traces for log messages and may move the
// reported file and line to the script that logged.

#include "Runtime/Utilities/EngineString.h"

// Fills both stack traces (they arrive empty) and may replace file and line.
typedef void (*LogPreprocessor)(const char* message, EngineString& strippedStackTrace,
                                EngineString& stackTrace, int errorNumber, EngineString& file, int& line,
                                int mode, int instanceID);
void SetLogPreprocessor(LogPreprocessor preprocessor);
