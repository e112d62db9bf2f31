#pragma once

// Which form the runtime computes in: the four-lane SSE2 form when the processor has SSE2, the scalar
// form otherwise. Both take the same steps in the same order (and divide exactly), so they agree to the
// bit; tests force the scalar form to compare them.

// Processor identification leaf 1, EDX bit 26; false when the highest leaf is below 1.
bool HasSSE2();
// Forces the scalar form (true) or gives the choice back to HasSSE2 (false).
void ForceOcclusionScalarForm(bool scalar);
bool UseOcclusionVectorForm();
