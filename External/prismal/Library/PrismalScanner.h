#pragma once
// The scanner of the shader description language: cuts a shader text into tokens. It is
// context-sensitive (after "ZTest" it knows the comparison words, inside "SetTexture" the combiner
// words ...): the keyword that opens a construct switches the context and the word that ends it switches
// back. At each position the longest token wins; on equal length keywords beat identifiers.
// One scanner per parse: its state (line, context) belongs to that parse alone.

#include "External/prismal/Library/PrismalTokens.h"

#include <string>

class ShaderErrorList;

enum PrismalContext
{
    kContextGeneral = 0,
    kContextComparison,
    kContextColorMask,
    kContextTexture,
    kContextTexGen,
    kContextBind,
    kContextFog,
    kContextColorMaterial,
    kContextCount
};

class PrismalScanner
{
    enum
    {
        kTokenDirectiveDone = -1 // a directive was read; scanning goes on
    };

public:
    // Copies the text; line 1, general context. Messages go to errors.
    PrismalScanner(const char* text, size_t length, ShaderErrorList& errors);

    // The next token kind, filling value for the kinds that carry one.
    int Next(PrismalTokenValue& value);

    int GetLine() const { return m_Line; }
    PrismalContext GetContext() const { return m_Context; }

    // Adds "Parse error: <message>" as an error at the current line.
    void ReportError(const char* message);

private:
    int ScanToken(PrismalTokenValue& value);
    int ScanColorMaterial(PrismalTokenValue& value);
    // Line numbers stop at the largest int ("#LINE" may have set it there).
    void NextLine() { m_Line += m_Line < 0x7FFFFFFF; }
    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    char Peek(size_t offset = 0) const;
    // A line break at the position (one or two bytes), counted; false when none.
    bool SkipLineBreak();
    bool SkipBlockComment();
    int ScanLineDirective();
    int ScanMessageDirective(bool isError);
    int ScanWordOrKeyword(PrismalTokenValue& value);
    size_t NumberLength(size_t at) const;
    float NumberValue(size_t at, size_t length) const;

    std::string m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
    PrismalContext m_Context = kContextGeneral;
    bool m_Ended = false; // a scanner error ended the stream
    ShaderErrorList& m_Errors;
};
