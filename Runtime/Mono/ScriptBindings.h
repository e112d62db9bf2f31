#pragma once
// The native functions managed code of the engine assembly calls (its "internal calls").

// Registers every binding with the runtime; once, right after the root domain exists and before
// any game code runs. Only the log binding of Debug exists so far.
void RegisterAllInternalCalls();
