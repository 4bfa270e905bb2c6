/*
 * Replaces the running process with a program beside its own executable, found through
 * /proc/self/exe; it returns only with a reason when that lookup or the exec fails.
 */
#include "tools/render/SiblingProgram.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace solmere::render
{
juce::String execSibling (const char* name, char* const argv[])
{
    char self[PATH_MAX];
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self));
    // readlink adds no terminator, and a length that fills the whole buffer may mean the path was
    // cut short, so that case is refused too.
    if (length <= 0 || (size_t) length >= sizeof (self))
        return "cannot find the folder of this program (/proc/self/exe)";

    const std::string own (self, (size_t) length);
    const auto path = own.substr (0, own.rfind ('/') + 1) + name;
    ::execv (path.c_str(), argv);
    return "cannot run '" + juce::String (path) + "': " + juce::String (std::strerror (errno));
}
} // namespace solmere::render
