/*
 * Fills the identity fields of the capabilities from the driver's strings and logs them. The
 * context has to be current by then, or the strings come back as placeholders.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <string>

namespace
{
const float kGLESVideoMemoryMB = 256.0f; // ES drivers tell no memory size

std::string GLESString(GLenum name)
{
    const GLubyte* text = gGLES.glGetString(name);
    // A std::string can't be built from null, so a failed query gets a placeholder.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

// The driver's own text after an ES version of the form "OpenGL ES<profile> <number> <driver text>",
// e.g. "Mesa 22.3.6" after "OpenGL ES-CM 1.1 "; "n/a" for a version of any other form.
std::string DriverLibraryText(const std::string& version)
{
    const size_t api = version.find(' ');
    // In "OpenGL ES-CM 1.1 Mesa 22.3.6" the first space is at 6 and "ES" follows at 7.
    if (version.compare(0, 6, "OpenGL") != 0 || api != 6 || version.compare(api + 1, 2, "ES") != 0)
        return "n/a";
    const size_t number = version.find(' ', api + 1);
    // The bounds test comes first, so a version ending in a space never has the character after it
    // read.
    if (number == std::string::npos || number + 1 >= version.size() || !std::isdigit((unsigned char)version[number + 1]))
        return "n/a";
    const size_t rest = version.find(' ', number + 1);
    // In the same example the spaces at 12 and 16 enclose the number, and the text from 17 on is
    // returned.
    return rest == std::string::npos ? "n/a" : version.substr(rest + 1);
}
} // namespace

void ReadGLESDriverStrings(GraphicsCaps& caps)
{
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = GLESString(GL_RENDERER);
    caps.vendorString = GLESString(GL_VENDOR);
    caps.driverVersionString = GLESString(GL_VERSION);
    caps.driverLibraryString = DriverLibraryText(caps.driverVersionString);
    caps.fixedVersionString = caps.driverVersionString;
    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.driverVersionString.c_str());
    const GLubyte* extensions = gGLES.glGetString(GL_EXTENSIONS);
    if (extensions != nullptr)
        ConsolePrintf("%s\n", reinterpret_cast<const char*>(extensions));
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    caps.videoMemoryMB = kGLESVideoMemoryMB;
}
