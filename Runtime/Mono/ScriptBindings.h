#pragma once
// The native functions managed code of the engine assembly calls (its "internal calls").

// Registers every binding with the runtime; once, right after the root domain exists and before
// any game code runs: the binding groups in their order.
void RegisterAllInternalCalls();
