#pragma once
// The networking kit's string compressor: text travels Huffman-coded with a fixed code table, so
// peers agree on it without sending it. Only language table 0 exists; its weights and how the codes
// are built from them are in this folder's README.
//
// Encoded form: the number of code bits as a 32-bit value (most significant byte first), then the
// code bits of every byte of the text, without terminator.

#include "Platform/NetworkKit/BitStream.h"

#include <string_view>

// Writes at most maxCharsToWrite - 1 bytes of the text (the limit counts the terminator); longer text
// is cut there.
void EncodeString(std::string_view text, size_t maxCharsToWrite, BitStream& output);

// Decodes into output (maxCharsToWrite bytes, terminator included). Fails, with output holding the
// empty string, when the bit count exceeds the bits left, when the codes do not end exactly at the
// bit count, or when the text would not fit; the read position then stays where it was.
bool DecodeString(char* output, size_t maxCharsToWrite, BitStream& input);
