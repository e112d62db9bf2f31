#pragma once
// The script class layouts the field walk keeps (ScriptFieldTransfer.h) are dropped whenever the
// assemblies and the common-class table are made again.

void ClearScriptClassLayouts();
